#include "tests/support/ProcessorTestSupport.h"

#include "engine/BeatTracker.h"
#include "plugin/ParameterIDs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <random>

namespace
{
using namespace tidewell;
constexpr double rate = 48000.0;
constexpr double quarterNotesPerSample = 2.0 / rate; // 120 BPM

/** A host whose position wobbles by up to a few samples around the true one, block by
    block, as hosts' rounding and latency offsets make it; optionally looping. */
struct WobblingTransport final : public juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setPpqPosition (reported);
        info.setBpm (120.0);
        info.setIsPlaying (true);
        return info;
    }

    void advance (int samples)
    {
        truePosition += samples * quarterNotesPerSample;

        if (loopLength > 0.0 && truePosition >= loopLength)
            truePosition -= loopLength;

        reported = truePosition + wobble (random) * quarterNotesPerSample;
    }

    double truePosition = 0.0, reported = 0.0;
    double loopLength = 0.0; // quarter notes; 0: no loop
    std::mt19937 random { 7 };
    std::uniform_int_distribution<int> wobble { -3, 3 };
};

/** Where the gain changes most from one sample to the next: across block edges, and inside
    blocks. The gain is the factor the output applies to the delayed input of a steady tone. */
struct GainSteps
{
    float atEdges = 0.0f, insideBlocks = 0.0f;
};

GainSteps swellGainSteps (int blockSamples, double loopLength)
{
    TidewellAudioProcessor processor;
    test::prepare (processor, rate, blockSamples);
    test::setParameter (processor, ParamIDs::level, 0.0f);
    test::setParameter (processor, ParamIDs::threshold, 0.03f);
    test::setParameter (processor, ParamIDs::softKnee, 1.0f);
    test::setParameter (processor, ParamIDs::swellStrength, 1.0f);

    const auto numSamples = 8 * static_cast<int> (rate);
    juce::AudioBuffer<float> input (2, numSamples);

    for (int i = 0; i < numSamples; ++i)
        for (int ch = 0; ch < 2; ++ch)
            input.setSample (ch, i, 0.5f * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * 150.0 * i / rate)));

    WobblingTransport transport;
    transport.loopLength = loopLength;
    processor.setPlayHead (&transport);
    juce::AudioBuffer<float> output (input);
    juce::MidiBuffer midi;

    for (int start = 0; start < numSamples; start += blockSamples)
    {
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, start, blockSamples);
        processor.processBlock (block, midi);
        transport.advance (blockSamples);
    }

    const auto latency = processor.getLatencySamples();
    GainSteps steps;

    for (int i = static_cast<int> (rate) + latency; i < numSamples; ++i)
    {
        const auto x0 = input.getSample (0, i - 1 - latency), x1 = input.getSample (0, i - latency);

        if (std::abs (x0) < 0.1f || std::abs (x1) < 0.1f)
            continue;

        const auto step = std::abs (output.getSample (0, i) / x1 - output.getSample (0, i - 1) / x0);
        auto& worst = i % blockSamples == 0 ? steps.atEdges : steps.insideBlocks;
        worst = std::max (worst, step);
    }

    return steps;
}
} // namespace

/** Each block's span: the host's position where it jumps or has no tempo, otherwise the
    continuation of the last block, bent so that it ends where the host's block ends. */
TEST (BeatTracker, AbsorbsSmallDisagreementsAndFollowsRelocationsAtOnce)
{
    constexpr int n = 512;
    constexpr double q = quarterNotesPerSample;
    const auto wobble = 3 * q, relocation = 500 * q;

    struct Step
    {
        const char* what;
        double host;
        double tempo;
        double start;
        double perSample;
    };
    const Step steps[] = {
        { "first block", 10.0, q, 10.0, q },
        { "exact continuation", 10.0 + n * q, q, 10.0 + n * q, q },
        { "a few samples late", 10.0 + 2 * n * q + wobble, q, 10.0 + 2 * n * q, q + wobble / n },
        { "back on time", 10.0 + 3 * n * q, q, 10.0 + 3 * n * q + wobble, q - wobble / n },
        { "a few samples early", 10.0 + 4 * n * q - wobble, q, 10.0 + 4 * n * q, q - wobble / n },
        { "a loop", 2.0, q, 2.0, q },
        { "a seek forward", 2.0 + n * q + relocation, q, 2.0 + n * q + relocation, q },
        { "a loop by whole bars, a little late", 2.0 + 2 * n * q + relocation - 4.0 + wobble, q, 2.0 + 2 * n * q + relocation - 4.0, q + wobble / n },
        { "no tempo", 7.25, 0.0, 7.25, 0.0 },
        { "tempo again", 7.25 + 3 * q, q, 7.25 + 3 * q, q },
        { "a tempo change", 7.25 + 3 * q + n * q, 2.0 * q, 7.25 + 3 * q + n * q, 2.0 * q },
        { "after it", 7.25 + 3 * q + n * q + 2 * n * q + wobble, 2.0 * q, 7.25 + 3 * q + 3 * n * q, 2.0 * q + wobble / n },
    };

    BeatTracker tracker;
    tracker.prepare (rate);

    for (const auto& step : steps)
    {
        const auto span = tracker.follow (step.host, step.tempo, n);
        EXPECT_NEAR (span.start, step.start, 1.0e-12) << step.what;
        EXPECT_NEAR (span.perSample, step.perSample, 1.0e-15) << step.what;

        // Whatever it absorbs, the block ends where the host's block ends.
        EXPECT_NEAR (span.start + n * span.perSample, step.host + n * step.tempo, 1.0e-12) << step.what;
    }
}

/** With the host's position wobbling by a few samples from block to block, the swell's steep
    return makes no step at the block edges: the worst change across an edge is no larger than
    the worst inside a block, also where the host loops two bars. */
TEST (BeatTracker, SwellDoesNotStepWhenTheHostPositionWobbles)
{
    for (const auto blockSamples : { 256, 1024 })
    {
        for (const auto loopLength : { 0.0, 8.0 })
        {
            const auto steps = swellGainSteps (blockSamples, loopLength);
            std::cout << blockSamples << "-sample blocks" << (loopLength > 0.0 ? ", looping" : "") << ": worst gain step at block edges "
                      << steps.atEdges << ", inside blocks " << steps.insideBlocks << "\n";
            EXPECT_GT (steps.insideBlocks, 1.0e-4f) << "the swell moves the gain";
            EXPECT_LE (steps.atEdges, steps.insideBlocks) << blockSamples << ", loop " << loopLength;
        }
    }
}
