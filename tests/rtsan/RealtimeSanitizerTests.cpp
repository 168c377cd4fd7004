#include "engine/RealtimeAttributes.h"
#include "plugin/TidewellAudioProcessor.h"
#include "support/SteadyTransport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace
{
constexpr double sampleRates[] = { 44100.0, 192000.0 };
constexpr int preparedBlockSamples = 512;
constexpr int blockLengths[] = { 1, 64, 512, 4096, 17, 3000 };

enum class Input
{
    noise,
    silence,
    notANumber
};
constexpr Input inputs[] = { Input::noise, Input::silence, Input::notANumber };

void fill (juce::AudioBuffer<float>& buffer, Input input, juce::Random& random)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, input == Input::silence ? 0.0f : input == Input::notANumber ? std::numeric_limits<float>::quiet_NaN()
                                                                                                 : random.nextFloat() * 2.0f - 1.0f);
}

/** The host's own bypass, called as a real-time caller would: from a function the
    sanitizer treats as a real-time context. */
void processHostBypassed (juce::AudioProcessor& processor, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) TIDEWELL_NONBLOCKING
{
    processor.processBlockBypassed (buffer, midi);
}

/** Every parameter setting the test visits: each parameter alone at either end of its range
    (the others at their defaults), then all at their minimum and all at their maximum. */
std::vector<std::vector<float>> extremeSettings (const juce::Array<juce::AudioProcessorParameter*>& parameters)
{
    std::vector<float> defaults;

    for (auto* parameter : parameters)
        defaults.push_back (parameter->getDefaultValue());

    std::vector<std::vector<float>> settings;

    for (size_t index = 0; index < defaults.size(); ++index)
    {
        for (const auto end : { 0.0f, 1.0f })
        {
            settings.push_back (defaults);
            settings.back()[index] = end;
        }
    }

    settings.emplace_back (defaults.size(), 0.0f);
    settings.emplace_back (defaults.size(), 1.0f);
    return settings;
}
} // namespace

/** Nothing on the audio path allocates, locks or makes a system call, at any parameter
    extreme, bypassed (by the plug-in's own toggle and by the host), through silence and NaN
    input and a locate after silence, at block lengths from 1 to 4096 samples. The sanitizer stops the program at the
    first such call. */
TEST (RealtimeSanitizer, ProcessBlockNeverBlocksAtAnySetting)
{
    juce::Random random (11);
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> storage (2, 4096);
    long blocks = 0;

    for (const auto sampleRate : sampleRates)
    {
        auto processor = std::make_unique<TidewellAudioProcessor>();
        tidewell::test::SteadyTransport transport (97.0);
        processor->setPlayHead (&transport);
        processor->setRateAndBufferSizeDetails (sampleRate, preparedBlockSamples);
        processor->prepareToPlay (sampleRate, preparedBlockSamples);

        const auto& parameters = processor->getParameters();

        for (const auto& setting : extremeSettings (parameters))
        {
            for (int index = 0; index < parameters.size(); ++index)
                parameters[index]->setValueNotifyingHost (setting[static_cast<size_t> (index)]);

            for (const auto input : inputs)
            {
                for (const auto length : blockLengths)
                {
                    juce::AudioBuffer<float> block (storage.getArrayOfWritePointers(), 2, 0, length);
                    fill (block, input, random);
                    processor->processBlock (block, midi);
                    transport.advance (length, sampleRate);
                    ++blocks;
                }

                // A locate after the silence: the engine starts afresh.
                if (input == Input::silence)
                    transport = tidewell::test::SteadyTransport (97.0);
            }
        }

        for (const auto length : blockLengths)
        {
            juce::AudioBuffer<float> block (storage.getArrayOfWritePointers(), 2, 0, length);
            fill (block, Input::noise, random);
            processHostBypassed (*processor, block, midi);
            ++blocks;
        }
    }

    EXPECT_GT (blocks, 2 * 78 * 3 * 6);
}

namespace
{
std::unique_ptr<std::vector<float>> allocateInRealtimeContext() TIDEWELL_NONBLOCKING
{
    return std::make_unique<std::vector<float>> (100);
}
} // namespace

/** The sanitizer is really watching: an allocation in a marked function stops the program. */
TEST (RealtimeSanitizerDeathTest, AllocationOnTheAudioPathIsReported)
{
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_DEATH (allocateInRealtimeContext(), "RealtimeSanitizer");
}
