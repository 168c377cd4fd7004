/*
 * Loads the built VST3 bundle through JUCE's own hosting and checks what a host sees: identity,
 * parameter list, latency, saved state and the two bypasses. A fixture scans the bundle and
 * creates an instance before each test, so no test inherits another's settings. The audio tests
 * set parameters, prepare the plug-in, feed it blocks that are processed in place, and compare the
 * collected output with the input shifted by the latency. The plug-in's own bypass is found by
 * name, the host's through getBypassParameter.
 */
#include "tests/support/ReferenceLatency.h"
#include "tests/support/ReferenceParameters.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
// Serves both as the latency expected at 48 kHz and as the output index where the bypassed impulse
// must land.
constexpr int latencyAt48k = 984;
// Also the index of the host's bypass, which is listed right after the plug-in's own parameters.
constexpr int pluginParameterCount = static_cast<int> (tidewell::test::referenceParameters.size());

juce::File bundle() { return juce::File (TIDEWELL_VST3_BUNDLE); }

// Members are destroyed in reverse order, so the plug-in instance goes before the descriptions and
// the format that created it.
class HostedPlugin : public testing::Test
{
protected:
    // A fatal failure here makes GoogleTest skip the test body, so the tests can use plugin
    // without checking it again.
    void SetUp() override
    {
        ASSERT_TRUE (bundle().isDirectory()) << bundle().getFullPathName();
        format.findAllTypesForFile (descriptions, bundle().getFullPathName());
        ASSERT_EQ (descriptions.size(), 1);
        plugin = createInstance();
        ASSERT_NE (plugin, nullptr);
    }

    // Failures are reported with EXPECT because ASSERT cannot be used in a function that returns a
    // value; callers check the pointer themselves. It needs the scan in SetUp to have filled
    // descriptions.
    std::unique_ptr<juce::AudioPluginInstance> createInstance()
    {
        juce::String error;
        auto instance = format.createInstanceFromDescription (*descriptions[0], sampleRate, blockSize, error);
        EXPECT_TRUE (error.isEmpty()) << error;
        return instance;
    }

    // Returns the first match in list order, or null. Two parameters are called "Bypass": the
    // plug-in's own at index 29 and the host's at the end, so this name yields the plug-in's own.
    juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& instance, const juce::String& name)
    {
        for (auto* parameter : instance.getParameters())
            if (parameter->getName (100) == name)
                return parameter;

        return nullptr;
    }

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> descriptions;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
};
} // namespace

TEST_F (HostedPlugin, ShowsItsIdentity)
{
    const auto& description = *descriptions[0];

    EXPECT_EQ (description.name, "Tidewell");
    EXPECT_EQ (description.manufacturerName, "Quillmarsh");
    EXPECT_EQ (description.version, "1.1.4");
    EXPECT_EQ (description.category, "Fx");
    EXPECT_FALSE (description.isInstrument);
    EXPECT_EQ (description.pluginFormatName, "VST3");

    EXPECT_EQ (plugin->getName(), "Tidewell");
    EXPECT_EQ (plugin->getMainBusNumInputChannels(), 2);
    EXPECT_EQ (plugin->getMainBusNumOutputChannels(), 2);
    EXPECT_FALSE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
    // With a single program the wrapper publishes no program-change parameter.
    EXPECT_EQ (plugin->getNumPrograms(), 0);
}

TEST_F (HostedPlugin, ListsTheParametersAndTheHostBypass)
{
    const auto& parameters = plugin->getParameters();
    ASSERT_EQ (parameters.size(), pluginParameterCount + 1);

    // The index is part of the expectation: a parameter inserted or moved earlier in the list
    // shifts the later ones and fails here.
    const struct
    {
        int index;
        const char* name;
        float defaultValue;
        const char* text;
    } cases[] = {
        { 0, "lag", 0.45f, "0.45" },
        { 2, "Target", 0.4f, "0.40" },
        { 6, "Makeup Gain", 0.5f, "0.50" },
        { 13, "Max Gain Boost", 0.1f, "0.10" },
        { 14, "Max Gain Reduction", 1.0f, "1.00" },
        { 20, "Show Delta", 1.0f, "On" },
        { 25, "Fraction", 1.0f, "On" },
        { 26, "Constant", 0.0f, "Off" },
        { 29, "Bypass", 0.0f, "Off" },
        { 37, "Swell Strength", 0.2f, "0.20" },
    };

    for (const auto& c : cases)
    {
        auto* parameter = parameters[c.index];
        EXPECT_EQ (parameter->getName (100), c.name) << c.index;
        EXPECT_NEAR (parameter->getValue(), c.defaultValue, 1.0e-6f) << c.name;
        // Nothing has been set yet, so the text is that of the default value.
        EXPECT_EQ (parameter->getText (parameter->getValue(), 100), c.text) << c.name;
    }

    auto* hostBypass = plugin->getBypassParameter();
    ASSERT_NE (hostBypass, nullptr);
    // Compared by pointer, since the name alone would not tell it from the plug-in's own "Bypass".
    EXPECT_EQ (hostBypass, parameters[pluginParameterCount]);
    EXPECT_EQ (hostBypass->getName (100), "Bypass");

    // The wrapper's bypass carries the VST3 parameter number of the four characters "byps".
    auto* hostedBypass = dynamic_cast<juce::HostedAudioProcessorParameter*> (hostBypass);
    ASSERT_NE (hostedBypass, nullptr);
    // The ID is a string holding the number in decimal, here "1652125811".
    EXPECT_EQ (hostedBypass->getParameterID(), juce::String (0x62797073));
    EXPECT_EQ (hostBypass->getValue(), 0.0f);
}

TEST_F (HostedPlugin, ReportsTheLatencyForTheSampleRate)
{
    // One instance is prepared again at each rate, so the latency has to follow the rate: 984
    // samples at 48 kHz and 1968 at 96 kHz are both 20.5 ms.
    for (const auto& [rate, latency] : { std::pair { 44100.0, 903 }, std::pair { sampleRate, latencyAt48k },
                                         std::pair { 96000.0, 1968 } })
    {
        plugin->prepareToPlay (rate, blockSize);
        EXPECT_EQ (plugin->getLatencySamples(), latency) << rate;
        plugin->releaseResources();
    }
}

TEST_F (HostedPlugin, StateSurvivesASaveAndRestoreThroughTheHost)
{
    const std::pair<const char*, float> changes[] = { { "Target", 0.73f }, { "Mix", 0.25f }, { "Dual", 1.0f }, { "Use BPM", 0.0f }, { "Swell Strength", 0.9f } };

    for (const auto& [name, value] : changes)
        parameterNamed (*plugin, name)->setValueNotifyingHost (value);

    juce::MemoryBlock state;
    plugin->getStateInformation (state);

    // A second instance starts from its defaults (Target 0.4, for example), so 0.73 can only have
    // come from the state.
    auto restored = createInstance();
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (state.getData(), static_cast<int> (state.getSize()));

    for (const auto& [name, value] : changes)
        EXPECT_NEAR (parameterNamed (*restored, name)->getValue(), value, 1.0e-6f) << name;
}

TEST_F (HostedPlugin, BypassedAudioComesOutDelayedByTheLatency)
{
    // The plug-in's own bypass keeps the look-ahead delay, so the output stays time-aligned.
    parameterNamed (*plugin, "Bypass")->setValueNotifyingHost (1.0f);
    plugin->prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    std::vector<float> left, right;

    // Four blocks give 2048 samples; the impulse is due at 984, which is sample 472 of the second
    // block.
    for (int block = 0; block < 4; ++block)
    {
        // The buffer still holds the previous block's output, which would otherwise be fed back in
        // as input.
        buffer.clear();

        if (block == 0)
        {
            // Different levels and signs per channel reveal swapped or mixed channels.
            buffer.setSample (0, 0, 0.5f);
            buffer.setSample (1, 0, -0.25f);
        }

        plugin->processBlock (buffer, midi);
        left.insert (left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
        right.insert (right.end(), buffer.getReadPointer (1), buffer.getReadPointer (1) + blockSize);
    }

    for (std::size_t i = 0; i < left.size(); ++i)
    {
        const bool isImpulse = i == latencyAt48k;
        EXPECT_FLOAT_EQ (left[i], isImpulse ? 0.5f : 0.0f) << i;
        EXPECT_FLOAT_EQ (right[i], isImpulse ? -0.25f : 0.0f) << i;
    }

    plugin->releaseResources();
}

/** The host's bypass ("byps") keeps the track in time like the plug-in's own: an impulse
    arrives at exactly the reported latency, unscaled, and switching the host bypass on and
    off mid-stream on a sine leaves no seam in the delayed signal. */
TEST_F (HostedPlugin, HostBypassKeepsTheLatencyAndSwitchesSeamlessly)
{
    for (const auto rate : { 44100.0, 48000.0, 96000.0 })
    {
        // A fresh instance at each rate: a re-activated one fades in after its latency, which
        // HostReactivation tests.
        plugin = createInstance();
        ASSERT_NE (plugin, nullptr);
        // The parameter belongs to the instance, so it is fetched anew for each rate.
        auto* hostBypass = plugin->getBypassParameter();
        ASSERT_NE (hostBypass, nullptr);

        // The rider itself stays at unity, so processed and bypassed audio are the same signal.
        parameterNamed (*plugin, "Threshold")->setValueNotifyingHost (1.0f);
        parameterNamed (*plugin, "Soft Knee")->setValueNotifyingHost (0.0f);

        plugin->prepareToPlay (rate, blockSize);
        // Read after prepareToPlay, because the latency depends on the rate.
        const auto latency = plugin->getLatencySamples();
        EXPECT_EQ (latency, tidewell::test::expectedLatencyFor (rate)) << rate;

        constexpr int blocks = 40;
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        std::vector<float> input, output;

        // Bypass is on for blocks 0 to 3, off for 4 and 5, on for 6 to 8, off for 9 to 11, and so
        // on.
        for (int block = 0; block < blocks; ++block)
        {
            // On from the start (the impulse), then toggled every three blocks over the sine.
            hostBypass->setValueNotifyingHost (block < 4 || (block / 3) % 2 == 0 ? 1.0f : 0.0f);

            for (int i = 0; i < blockSize; ++i)
            {
                const auto n = block * blockSize + i;
                // The impulse at sample 5 leaves at 5 + 1968 = 1973 at 96 kHz, still inside the
                // first four blocks (2048 samples), so it is heard bypassed at every rate. The
                // sine starts after sample 1536 and carries the later switches.
                const auto x = n == 5 ? 0.75f : (n > 3 * blockSize ? 0.4f * std::sin (0.05f * static_cast<float> (n)) : 0.0f);
                buffer.setSample (0, i, x);
                buffer.setSample (1, i, x);
                input.push_back (x);
            }

            plugin->processBlock (buffer, midi);
            output.insert (output.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
        }

        for (std::size_t i = 0; i < output.size(); ++i)
        {
            // The first latency samples of output have no input behind them and must be silent.
            const auto expected = i >= static_cast<std::size_t> (latency) ? input[i - static_cast<std::size_t> (latency)] : 0.0f;
            // The comparison is exact, so even a slight fade or gain change at a switch fails;
            // ASSERT stops at the first wrong sample instead of reporting thousands.
            ASSERT_EQ (output[i], expected) << rate << " Hz, sample " << i;
        }

        hostBypass->setValueNotifyingHost (0.0f);
        plugin->releaseResources();
    }
}
