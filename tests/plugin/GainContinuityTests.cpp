#include "tests/support/ClickMetric.h"
#include "tests/support/Decibels.h"
#include "tests/support/ProcessorTestSupport.h"
#include "tests/support/ReferenceLatency.h"

#include "plugin/ParameterIDs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>

namespace
{
using namespace tidewell;
constexpr double rate = 48000.0;
constexpr int blockSamples = 512;

/** A 220 Hz sine whose level moves between -30 and -6 dBFS every two seconds through 50 ms
    raised-cosine fades, so that the input itself carries nothing above 2 kHz. */
juce::AudioBuffer<float> sineThroughLevelJumps (int seconds)
{
    const auto numSamples = static_cast<int> (rate) * seconds;
    const auto passage = static_cast<int> (rate * 2.0);
    const auto fade = static_cast<int> (rate * 0.05);
    const auto quiet = juce::Decibels::decibelsToGain (-30.0f), loud = juce::Decibels::decibelsToGain (-6.0f);
    juce::AudioBuffer<float> buffer (2, numSamples);

    for (int i = 0; i < numSamples; ++i)
    {
        const auto section = i / passage, intoSection = i % passage;
        const auto level = [&] (int s) { return s == 0 ? 0.0f : (s % 2 == 0 ? loud : quiet); };
        const auto t = std::min (1.0f, static_cast<float> (intoSection) / static_cast<float> (fade));
        const auto shape = 0.5f - 0.5f * std::cos (juce::MathConstants<float>::pi * t);
        const auto amplitude = level (section) + (level (section + 1) - level (section)) * shape;
        const auto x = amplitude * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * 220.0 * i / rate));
        buffer.setSample (0, i, x);
        buffer.setSample (1, i, x);
    }

    return buffer;
}

/** The click metric over frames from the first second on. */
float worstHighBandShare (const juce::AudioBuffer<float>& buffer)
{
    return test::worstHighBandShareDb (buffer.getReadPointer (0), buffer.getNumSamples(), rate, static_cast<int> (rate));
}

/** The factor the output applies to the delayed input, where the input is far from zero. */
std::vector<std::pair<int, float>> appliedFactors (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output, int latency)
{
    std::vector<std::pair<int, float>> factors;

    for (int i = latency; i < output.getNumSamples(); ++i)
        if (const auto x = input.getSample (0, i - latency); std::abs (x) > 0.05f)
            factors.emplace_back (i, output.getSample (0, i) / x);

    return factors;
}
} // namespace

/** The rider moving its gain on a steady tone must not add clicks: the worst frame of the
    output keeps its energy above 2 kHz 50 dB below the tone, with a little or a full swell. */
TEST (GainContinuity, RidingASineThroughLevelJumpsAddsNoClicks)
{
    const auto input = sineThroughLevelJumps (12);
    const auto inputShare = worstHighBandShare (input);
    EXPECT_LT (inputShare, -100.0f);

    for (const auto swellStrength : { 0.2f, 1.0f })
    {
        TidewellAudioProcessor processor;
        test::prepare (processor, rate, blockSamples);
        test::setParameter (processor, ParamIDs::level, 0.0f);
        test::setParameter (processor, ParamIDs::threshold, 0.03f);
        test::setParameter (processor, ParamIDs::softKnee, 1.0f);
        test::setParameter (processor, ParamIDs::swellStrength, swellStrength);
        test::SteadyTransport transport;
        const auto output = test::run (processor, input, { blockSamples }, &transport);

        // The gain really moves: half-second levels against the input's span a wide range.
        const auto latency = processor.getLatencySamples();
        auto lowestDb = 0.0f, highestDb = -100.0f;

        for (int start = 2 * 48000; start + 24000 <= input.getNumSamples() - latency; start += 24000)
        {
            const auto gainDb = test::decibels (output.getRMSLevel (0, start + latency, 24000) / input.getRMSLevel (0, start, 24000));
            lowestDb = std::min (lowestDb, gainDb);
            highestDb = std::max (highestDb, gainDb);
        }

        const auto share = worstHighBandShare (output);
        std::cout << "swell " << swellStrength << ": worst frame above 2 kHz " << share << " dB (input " << inputShare
                  << " dB), gain from " << lowestDb << " to " << highestDb << " dB\n";
        EXPECT_GT (highestDb - lowestDb, 3.0f) << swellStrength;
        EXPECT_LE (share, -50.0f) << swellStrength;
    }
}

/** A step in "input", "output" or "mix" between two blocks ramps across the next block: no
    sample-to-sample change of the applied factor is larger than the step over the block. */
TEST (GainContinuity, LevelKnobsRampAcrossTheBlock)
{
    struct Case
    {
        const char* id;
        float from, to;
        float makeup;
    };
    const Case cases[] = {
        { ParamIDs::input, 0.5f, 0.75f, 0.5f },
        { ParamIDs::input, 0.7f, 0.2f, 0.5f },
        { ParamIDs::output, 0.5f, 0.9f, 0.5f },
        { ParamIDs::mix, 1.0f, 0.0f, 0.75f }, // with +10 dB makeup the mix changes the level
        { ParamIDs::mix, 0.2f, 0.6f, 0.75f },
    };
    const auto factorFor = [] (const Case& c, float value) {
        const auto knob = [] (float v) { return juce::Decibels::decibelsToGain ((2.0f * v - 1.0f) * 20.0f); };
        const auto isInput = std::string (c.id) == ParamIDs::input;
        const auto isMix = std::string (c.id) == ParamIDs::mix;
        const auto mix = isMix ? value : 1.0f;
        const auto makeup = std::string (c.id) == ParamIDs::output ? knob (value) : knob (c.makeup);
        return (isInput ? knob (value) : 1.0f) * (mix * makeup + 1.0f - mix);
    };

    juce::AudioBuffer<float> input (2, 12 * blockSamples);

    for (int i = 0; i < input.getNumSamples(); ++i)
        for (int ch = 0; ch < 2; ++ch)
            input.setSample (ch, i, 0.1f * std::sin (0.13f * static_cast<float> (i)));

    for (const auto& c : cases)
    {
        TidewellAudioProcessor processor;
        test::prepare (processor, rate, blockSamples);
        test::setParameter (processor, ParamIDs::threshold, 1.0f); // the rider itself stays at unity
        test::setParameter (processor, ParamIDs::softKnee, 0.0f);
        test::setParameter (processor, ParamIDs::output, c.makeup);
        test::setParameter (processor, c.id, c.from);

        juce::AudioBuffer<float> output (input);
        juce::MidiBuffer midi;
        constexpr int stepAfterBlock = 6;

        for (int block = 0; block * blockSamples < output.getNumSamples(); ++block)
        {
            if (block == stepAfterBlock)
                test::setParameter (processor, c.id, c.to);

            juce::AudioBuffer<float> part (output.getArrayOfWritePointers(), 2, block * blockSamples, blockSamples);
            processor.processBlock (part, midi);
        }

        // "input" is applied one block after it is read, so its ramp may come a block later;
        // and the engine's output leaves one engine block after its input came in.
        const auto before = factorFor (c, c.from), after = factorFor (c, c.to);
        const auto largestStep = std::abs (after - before) / blockSamples + 1.0e-5f;
        const auto factors = appliedFactors (input, output, processor.getLatencySamples());
        const auto rampStart = (stepAfterBlock + 2) * blockSamples + test::expectedEngineBlockFor (rate);
        float biggest = 0.0f;

        for (size_t k = 1; k < factors.size(); ++k)
        {
            const auto [i, factor] = factors[k];

            if (i < 2 * blockSamples + test::expectedEngineBlockFor (rate)) // the first block plays the input at unity
                continue;

            if (i < stepAfterBlock * blockSamples)
            {
                ASSERT_NEAR (factor, before, 1.0e-5f * before) << c.id << " sample " << i;
            }
            else if (i >= rampStart)
            {
                ASSERT_NEAR (factor, after, 1.0e-5f * after) << c.id << " sample " << i;
            }

            if (factors[k - 1].first == i - 1)
                biggest = std::max (biggest, std::abs (factor - factors[k - 1].second));
        }

        EXPECT_LE (biggest, largestStep) << c.id << " " << c.from << " -> " << c.to;
        EXPECT_GT (biggest, 0.5f * std::abs (after - before) / blockSamples) << c.id << ": the change arrives as a ramp";
    }
}
