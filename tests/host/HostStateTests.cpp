// Damaged and hostile plug-in states handed over as a VST3 host hands over a project's: in
// the host's own state through the framework's VST3 hosting, which gives the component's part
// to the plug-in's setState and then reads every parameter back from its controller.
#include "LoadedBundle.h"
#include "tests/support/HostileStateBlobs.h"
#include "tests/support/ReferenceParameters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
using Bytes = std::vector<std::uint8_t>;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr const char* componentTag = "IComponent";

std::unique_ptr<juce::XmlElement> hostStateXml (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    return juce::AudioProcessor::getXmlFromBinary (state.getData(), static_cast<int> (state.getSize()));
}

/** Gives the plug-in blob as the state of its component, the rest of the host's state as it was. */
void restoreComponentState (juce::AudioPluginInstance& plugin, const Bytes& blob)
{
    auto xml = hostStateXml (plugin);
    ASSERT_NE (xml, nullptr);
    auto* component = xml->getChildByName (componentTag);
    ASSERT_NE (component, nullptr);
    component->deleteAllTextElements();
    component->addTextElement (juce::MemoryBlock (blob.data(), blob.size()).toBase64Encoding());

    juce::MemoryBlock state;
    juce::AudioProcessor::copyXmlToBinary (*xml, state);
    plugin.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
}

/** The plug-in's own blob in its component's state, without the private block the framework's
    VST3 wrapper appends to it. */
Bytes componentBlob (juce::AudioPluginInstance& plugin)
{
    const auto xml = hostStateXml (plugin);
    auto* component = xml != nullptr ? xml->getChildByName (componentTag) : nullptr;

    if (component == nullptr)
        return {};

    juce::MemoryBlock block;
    block.fromBase64Encoding (component->getAllSubText());
    const auto* bytes = static_cast<const std::uint8_t*> (block.getData());

    if (block.getSize() < 8)
        return {};

    const auto length = std::min<std::size_t> (8 + juce::ByteOrder::littleEndianInt (bytes + 4) + 1, block.getSize());
    return Bytes (bytes, bytes + length);
}

/** The first 38 values of the host's parameter list: the plug-in's parameters, in table order. */
std::vector<float> hostValues (juce::AudioPluginInstance& plugin)
{
    std::vector<float> values;

    for (std::size_t i = 0; i < tidewell::test::referenceParameters.size(); ++i)
        values.push_back (plugin.getParameters()[static_cast<int> (i)]->getValue());

    return values;
}

std::unique_ptr<juce::AudioPluginInstance> loadPlugin() { return tidewell::hosttest::loadBundle (sampleRate, blockSize); }
} // namespace

TEST (HostVst3State, DamagedStatesChangeNothing)
{
    for (const auto& c : tidewell::test::hostileStateBlobs())
    {
        const auto plugin = loadPlugin();
        ASSERT_NE (plugin, nullptr);

        // Away from the defaults, so that a state that reset them would show.
        for (std::size_t i = 0; i < tidewell::test::referenceParameters.size(); ++i)
        {
            const auto& parameter = tidewell::test::referenceParameters[i];
            plugin->getParameters()[static_cast<int> (i)]->setValueNotifyingHost (parameter.isToggle ? 1.0f - parameter.defaultValue : 0.37f);
        }

        const auto before = componentBlob (*plugin);
        const auto valuesBefore = hostValues (*plugin);
        restoreComponentState (*plugin, c.bytes);

        EXPECT_EQ (componentBlob (*plugin), before) << c.name;
        EXPECT_EQ (hostValues (*plugin), valuesBefore) << c.name;
    }
}

TEST (HostVst3State, HostileContentLeavesOnlyTheLiveValuesOfTheOwnParameters)
{
    const auto fresh = loadPlugin();
    ASSERT_NE (fresh, nullptr);
    const auto freshBlob = componentBlob (*fresh);

    for (const auto& c : tidewell::test::hostileStateContents())
    {
        const auto plugin = loadPlugin();
        const auto reference = loadPlugin();
        ASSERT_NE (plugin, nullptr);
        ASSERT_NE (reference, nullptr);

        for (const auto& [id, value] : c.values)
            for (std::size_t i = 0; i < tidewell::test::referenceParameters.size(); ++i)
                if (std::string (tidewell::test::referenceParameters[i].id) == id)
                    reference->getParameters()[static_cast<int> (i)]->setValueNotifyingHost (value);

        restoreComponentState (*plugin, c.bytes);

        const auto values = hostValues (*plugin);
        const auto expected = hostValues (*reference);

        for (std::size_t i = 0; i < values.size(); ++i)
        {
            EXPECT_TRUE (std::isfinite (values[i]) && values[i] >= 0.0f && values[i] <= 1.0f) << c.name << ' ' << tidewell::test::referenceParameters[i].id;
            EXPECT_FLOAT_EQ (values[i], expected[i]) << c.name << ' ' << tidewell::test::referenceParameters[i].id;
        }

        const auto saved = componentBlob (*plugin);
        EXPECT_EQ (saved, componentBlob (*reference)) << c.name;
        EXPECT_LE (saved.size(), freshBlob.size()) << c.name;
    }
}

TEST (HostVst3State, AStateWhosePrivateBlockDoesNotFitChangesNothingAndCrashesNothing)
{
    // The framework's wrapper takes the size of its private block, at the end of the state,
    // on trust; one past the state's start sent it reading far outside the data.
    const auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    plugin->getParameters()[2]->setValueNotifyingHost (0.77f);
    const auto before = componentBlob (*plugin);
    const auto valuesBefore = hostValues (*plugin);

    for (const auto claimed : { std::uint64_t { 0x100000040 }, std::uint64_t { 1 } << 40, ~std::uint64_t { 0 }, std::uint64_t { 100000 } })
    {
        auto state = tidewell::test::stateBlobWithXml (R"(<PARAMETERS><PARAM id="level" value="0.1"/></PARAMETERS>)");
        state.insert (state.end(), 8 + 40, 0);

        for (int i = 0; i < 8; ++i)
            state.push_back (static_cast<std::uint8_t> (claimed >> (8 * i)));

        const std::string tag = "JUCEPrivateData";
        state.insert (state.end(), tag.begin(), tag.end());
        restoreComponentState (*plugin, state);

        EXPECT_EQ (componentBlob (*plugin), before) << claimed;
        EXPECT_EQ (hostValues (*plugin), valuesBefore) << claimed;
    }
}
