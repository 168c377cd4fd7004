#include "tests/support/ProcessorTestSupport.h"
#include "tests/support/ReferenceLatency.h"

#include "engine/BypassFade.h"
#include "plugin/ParameterIDs.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace tidewell;

enum class BypassKind
{
    own,
    host
};

struct Setting
{
    const char* name;
    std::vector<std::pair<const char*, float>> values;
};

/** Where the output differs from the delayed input: the rider pulling a loud tone down, and
    the rider at unity with +12 dB of makeup. */
const Setting settings[] = {
    { "reduction", { { ParamIDs::level, 0.2f }, { ParamIDs::threshold, 0.0f }, { ParamIDs::softKnee, 0.0f } } },
    { "makeup", { { ParamIDs::threshold, 1.0f }, { ParamIDs::softKnee, 0.0f }, { ParamIDs::output, 0.8f } } },
};

/** A steady 110 Hz tone at -6 dBFS. */
juce::AudioBuffer<float> steadyTone (double rate, int numSamples)
{
    juce::AudioBuffer<float> buffer (2, numSamples);

    for (int i = 0; i < numSamples; ++i)
        for (int ch = 0; ch < 2; ++ch)
            buffer.setSample (ch, i, 0.5f * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * 110.0 * i / rate)));

    return buffer;
}

/** Runs the tone in blocks, bypassed (by the kind given) in the blocks the predicate names. */
template <typename IsBypassed>
juce::AudioBuffer<float> runWithBypass (TidewellAudioProcessor& processor, const juce::AudioBuffer<float>& input, int blockSamples, BypassKind kind, IsBypassed&& isBypassed)
{
    juce::AudioBuffer<float> output (input);
    juce::MidiBuffer midi;

    for (int block = 0; block * blockSamples < output.getNumSamples(); ++block)
    {
        const auto length = std::min (blockSamples, output.getNumSamples() - block * blockSamples);
        juce::AudioBuffer<float> part (output.getArrayOfWritePointers(), 2, block * blockSamples, length);
        const auto bypassed = isBypassed (block);

        if (kind == BypassKind::own)
            test::setParameter (processor, ParamIDs::bypassToggle, bypassed ? 1.0f : 0.0f);

        if (kind == BypassKind::host && bypassed)
            processor.processBlockBypassed (part, midi);
        else
            processor.processBlock (part, midi);
    }

    return output;
}
} // namespace

/** Switching either bypass crossfades between the processed and the delayed input, so no
    sample-to-sample change of the factor the output applies to the input is larger than the
    fade's own step; bypassed past the fade the output is the delayed input bit for bit, and
    the latency stays. Two seconds of a steady tone: bypass on at 1 s, off again at 1.5 s. */
TEST (BypassSwitching, CrossfadesWithoutAStepAtEveryBlockLengthAndRate)
{
    for (const auto rate : { 44100.0, 96000.0 })
    {
        for (const auto blockSamples : { 64, 512, 2048 })
        {
            for (const auto kind : { BypassKind::own, BypassKind::host })
            {
                for (const auto& setting : settings)
                {
                    const auto context = ::testing::Message() << setting.name << ", " << (kind == BypassKind::own ? "own" : "host")
                                                              << " bypass, " << blockSamples << " samples at " << rate << " Hz";
                    TidewellAudioProcessor processor;
                    test::prepare (processor, rate, blockSamples);

                    for (const auto& [id, value] : setting.values)
                        test::setParameter (processor, id, value);

                    const auto latency = processor.getLatencySamples();
                    const auto onBlock = static_cast<int> (rate) / blockSamples, offBlock = onBlock + static_cast<int> (rate / 2) / blockSamples;
                    const auto input = steadyTone (rate, 2 * static_cast<int> (rate));
                    const auto output = runWithBypass (processor, input, blockSamples, kind, [&] (int block) { return block >= onBlock && block < offBlock; });
                    EXPECT_EQ (processor.getLatencySamples(), latency) << context;

                    // The factor the output applies to the delayed input, where the tone is far from zero.
                    const auto factorAt = [&] (int i) { return output.getSample (0, i) / input.getSample (0, i - latency); };
                    const auto measurable = [&] (int i) { return std::abs (input.getSample (0, i - latency)) > 0.1f; };
                    const auto onSample = onBlock * blockSamples, offSample = offBlock * blockSamples;
                    const auto fade = static_cast<int> (std::lround (rate * BypassFade::fadeSeconds));
                    // A switch takes effect with the next engine block, which leaves one engine
                    // block after its input came in.
                    const auto settled = fade + test::expectedEngineBlockFor (rate);

                    // Just before the switch the output really differs from the input.
                    auto processedFactor = 0.0f;

                    for (int i = onSample - 200; i < onSample; ++i)
                        if (measurable (i))
                            processedFactor = factorAt (i);

                    ASSERT_GT (std::abs (processedFactor - 1.0f), 0.25f) << context;

                    // A smoothstep fade's steepest step is 1.5 times its mean step.
                    const auto fadeStep = 1.5f * std::abs (processedFactor - 1.0f) / static_cast<float> (fade);
                    auto biggest = 0.0f;

                    for (int i = static_cast<int> (rate) / 2 + latency + 1; i < output.getNumSamples(); ++i)
                        if (measurable (i) && measurable (i - 1))
                            biggest = std::max (biggest, std::abs (factorAt (i) - factorAt (i - 1)));

                    EXPECT_LE (biggest, 1.05f * fadeStep) << context;

                    for (int i = onSample + settled + 1; i < offSample; ++i)
                        ASSERT_EQ (output.getSample (0, i), input.getSample (0, i - latency)) << context << ", sample " << i;

                    // Back from bypass the rider resumes where it stopped.
                    auto resumed = offSample + settled + 1;

                    while (! measurable (resumed))
                        ++resumed;

                    EXPECT_NEAR (factorAt (resumed), processedFactor, 0.02f * processedFactor) << context;
                }
            }
        }
    }
}
