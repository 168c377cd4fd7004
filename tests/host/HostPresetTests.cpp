// The VST3 preset files the build writes for hosts (host-presets/vst3/<maker>/<plug-in>/),
// loaded as VST3 hosts load a preset file, through the framework's VST3 hosting: each names
// the plug-in's processor class and sets every value of its file in presets/.
#include "LoadedBundle.h"
#include "tests/support/ShippedPresets.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <map>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// Steinberg's preset file: "VST3", a 32-bit version, the processor's class ID in 32 hex
// characters, then the offset of the chunk list.
constexpr std::size_t classIdOffset = 8, classIdLength = 32;

juce::File presetFolder() { return juce::File (TIDEWELL_VST3_PRESETS_DIR); }

std::unique_ptr<juce::AudioPluginInstance> loadPlugin() { return tidewell::hosttest::loadBundle (sampleRate, blockSize); }

/** The processor class the bundle's module information names. */
juce::String processorClassId()
{
    const auto info = juce::JSON::parse (juce::File (TIDEWELL_VST3_BUNDLE).getChildFile ("Contents/Resources/moduleinfo.json"));

    if (auto* classes = info["Classes"].getArray())
        for (const auto& entry : *classes)
            if (entry["Category"] == "Audio Module Class")
                return entry["CID"].toString();

    return {};
}

bool loadPresetFile (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& file)
{
    struct Visitor : juce::ExtensionsVisitor
    {
        explicit Visitor (const juce::MemoryBlock& f) : file (f) {}
        void visitVST3Client (const VST3Client& client) override { loaded = client.setPreset (file); }
        const juce::MemoryBlock& file;
        bool loaded = false;
    } visitor (file);

    plugin.getExtensions (visitor);
    return visitor.loaded;
}

/** Every PARAM value in the state the plug-in's component now holds. */
std::map<std::string, float> valuesInState (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock hostState;
    plugin.getStateInformation (hostState);
    std::map<std::string, float> values;

    const auto document = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), static_cast<int> (hostState.getSize()));
    auto* component = document != nullptr ? document->getChildByName ("IComponent") : nullptr;

    if (component == nullptr)
        return values;

    juce::MemoryBlock blob;
    blob.fromBase64Encoding (component->getAllSubText());

    if (const auto tree = juce::AudioProcessor::getXmlFromBinary (blob.getData(), static_cast<int> (blob.getSize())))
        for (auto* parameter : tree->getChildWithTagNameIterator ("PARAM"))
            values[parameter->getStringAttribute ("id").toStdString()] = static_cast<float> (parameter->getDoubleAttribute ("value"));

    return values;
}
} // namespace

TEST (HostVst3Presets, EachPresetFileIsWrittenForTheProcessorClass)
{
    const auto presets = tidewell::test::shippedPresets (TIDEWELL_PRESETS_DIR);
    ASSERT_FALSE (presets.empty());
    const auto classId = processorClassId();
    ASSERT_EQ (classId.length(), static_cast<int> (classIdLength));

    juce::StringArray expected, found;

    for (const auto& preset : presets)
        expected.add (tidewell::test::hostLabel (preset.name) + ".vstpreset");

    for (const auto& file : presetFolder().findChildFiles (juce::File::findFiles, false, "*"))
    {
        found.add (file.getFileName());
        juce::MemoryBlock bytes;
        ASSERT_TRUE (file.loadFileAsData (bytes));
        ASSERT_GT (bytes.getSize(), classIdOffset + classIdLength);

        const auto* data = static_cast<const char*> (bytes.getData());
        EXPECT_EQ (juce::String (data, 4), "VST3") << file.getFileName();
        EXPECT_EQ (juce::ByteOrder::littleEndianInt (data + 4), 1u) << file.getFileName();
        EXPECT_EQ (juce::String (data + classIdOffset, classIdLength), classId) << file.getFileName();
    }

    expected.sort (false);
    found.sort (false);
    EXPECT_EQ (found, expected);
}

TEST (HostVst3Presets, EachPresetFileSetsEveryValueOfItsPresetFile)
{
    for (const auto& preset : tidewell::test::shippedPresets (TIDEWELL_PRESETS_DIR))
    {
        SCOPED_TRACE (preset.name);
        juce::MemoryBlock file;
        ASSERT_TRUE (presetFolder().getChildFile (tidewell::test::hostLabel (preset.name) + ".vstpreset").loadFileAsData (file));

        const auto plugin = loadPlugin();
        ASSERT_NE (plugin, nullptr);
        const auto& parameters = plugin->getParameters();
        ASSERT_GT (parameters.size(), static_cast<int> (tidewell::test::referenceParameters.size()));

        // Away from the defaults first, so that the preset has to set every value.
        for (std::size_t i = 0; i < tidewell::test::referenceParameters.size(); ++i)
            parameters[static_cast<int> (i)]->setValueNotifyingHost (tidewell::test::referenceParameters[i].isToggle ? 1.0f - tidewell::test::referenceParameters[i].defaultValue : 0.37f);

        ASSERT_TRUE (loadPresetFile (*plugin, file));

        const auto values = valuesInState (*plugin);
        ASSERT_EQ (values.size(), tidewell::test::referenceParameters.size());

        for (std::size_t i = 0; i < tidewell::test::referenceParameters.size(); ++i)
        {
            const auto* id = tidewell::test::referenceParameters[i].id;
            const auto expected = preset.values.at (id);
            EXPECT_FLOAT_EQ (values.at (id), expected) << id;
            // And what the host's own parameter list now shows.
            EXPECT_NEAR (parameters[static_cast<int> (i)]->getValue(), expected, 1.0e-6f) << id;
        }
    }
}
