// The sound does not depend on how the host slices the audio: every partition of the same
// input gives the same samples, at every rate, setting and transport.
#include "tests/support/ProcessorTestSupport.h"
#include "tests/support/ReferenceLatency.h"
#include "tests/support/RiderMaterial.h"

#include <gtest/gtest.h>

#include <random>
#include <span>
#include <string>

namespace
{
using namespace tidewell::test;

constexpr double seconds = 1.5;

enum class Transport
{
    playingUseBpmOn,
    playingUseBpmOff,
    none
};

// One case of the partition test. The settings are a span, so the array behind them must outlive
// the setup.
struct RenderSetup
{
    double sampleRate;
    std::span<const std::pair<const char*, float>> settings;
    Transport transport;
    bool sameOnBothChannels;
};

// Each call builds a new processor and a new transport, so no state carries over from one
// partition to the next and the slicing is the only difference between two renders of a setup.
juce::AudioBuffer<float> render (const RenderSetup& setup, const juce::AudioBuffer<float>& input, const std::vector<int>& blockLengths)
{
    TidewellAudioProcessor processor;
    // The prepared length stays at 4096 whatever lengths follow, which keeps it from being a
    // second difference between renders.
    prepare (processor, setup.sampleRate, 4096);

    for (const auto& [id, value] : setup.settings)
        setParameter (processor, id, value);

    // Set after the setup's own settings, so it wins if they contain the same parameter.
    if (setup.transport == Transport::playingUseBpmOff)
        setParameter (processor, tidewell::ParamIDs::useBpmToggle, 0.0f);

    SteadyTransport transport (97.0);
    return run (processor, input, blockLengths, setup.transport == Transport::none ? nullptr : &transport);
}

/** Lengths between 1 and 4096, each drawn anew, covering the input. */
std::vector<int> randomLengths (int totalSamples)
{
    std::mt19937 random (4);
    std::uniform_int_distribution<int> length (1, 4096);
    std::vector<int> lengths;

    // The step reads lengths.back() after the body has pushed a length, so the vector is never
    // empty there. The sum can pass the total by up to 4095 samples.
    for (int covered = 0; covered < totalSamples; covered += lengths.back())
        lengths.push_back (length (random));

    return lengths;
}

/** The first sample at which the two differ, or -1. */
int firstDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    // Samples are the outer loop, so the result is the earliest difference on either channel. The
    // comparison is exact, and b must be at least as long as a. A NaN differs even from another
    // NaN, so it is reported as well.
    for (int i = 0; i < a.getNumSamples(); ++i)
        for (int ch = 0; ch < 2; ++ch)
            if (a.getSample (ch, i) != b.getSample (ch, i))
                return i;

    return -1;
}
} // namespace

TEST (HostBlockLength, EveryPartitionOfTheInputGivesTheSameSamples)
{
    // A single entry leaves the other parameters as the processor's constructor set them.
    const std::pair<const char*, float> defaults[] = { { tidewell::ParamIDs::level, 0.4f } };

    const RenderSetup setups[] = {
        { 44100.0, ridingHard, Transport::playingUseBpmOn, false },
        { 48000.0, ridingHard, Transport::playingUseBpmOn, false },
        { 96000.0, ridingHard, Transport::playingUseBpmOn, false },
        { 48000.0, ridingHard, Transport::playingUseBpmOff, false },
        { 44100.0, ridingHard, Transport::none, true },
        { 48000.0, defaults, Transport::playingUseBpmOn, true },
        { 44100.0, costliest, Transport::playingUseBpmOn, false },
        { 96000.0, costliest, Transport::none, false },
    };

    // The loop variable must stay a reference: the setup's index in the message is worked out from
    // its address.
    for (const auto& setup : setups)
    {
        const auto engineBlock = expectedEngineBlockFor (setup.sampleRate);
        const auto input = burstsWithLevelJumps (setup.sampleRate, seconds, setup.sameOnBothChannels);
        // Blocks of the engine's expected length serve as the reference for the other partitions.
        const auto reference = render (setup, input, { engineBlock });
        const auto context = std::to_string (setup.sampleRate) + " Hz, setup " + std::to_string (&setup - setups);

        // The reference really is processed audio, not the input passed through.
        ASSERT_NE (firstDifference (reference, input), -1) << context;

        // The lengths one below and one above the engine's block make the host's block edges drift
        // by a sample per block against the engine's. Blocks of one sample are the finest slicing
        // possible, and the random list mixes lengths within one render.
        const std::vector<int> partitions[] = { { 1 },
                                                { 7 },
                                                { 64 },
                                                { 256 },
                                                { engineBlock - 1 },
                                                { engineBlock + 1 },
                                                { 1000 },
                                                { 4096 },
                                                randomLengths (input.getNumSamples()) };

        for (const auto& lengths : partitions)
            EXPECT_EQ (firstDifference (render (setup, input, lengths), reference), -1)
                << context << ", blocks of " << lengths.front() << (lengths.size() > 1 ? " and others" : "");
    }
}

/** An impulse leaves at the reported latency, whatever the host's block length, when the
    rider's gain does not touch it: bypassed by the plug-in, by the host, or mixed out. */
TEST (HostBlockLength, TheDryPathIsDelayedByExactlyTheReportedLatency)
{
    // The three ways to keep the gain off the signal. The first and last are parameters, set once
    // before the audio; the host's bypass is a different processing call, chosen for each block.
    enum class Path
    {
        ownBypass,
        hostBypass,
        mixZero
    };

    for (const auto sampleRate : { 44100.0, 48000.0, 96000.0 })
    {
        for (const auto path : { Path::ownBypass, Path::hostBypass, Path::mixZero })
        {
            for (const auto blockLength : { 1, 64, 512, 4096 })
            {
                TidewellAudioProcessor processor;
                prepare (processor, sampleRate, blockLength);
                // Checked first because the arrival time below is taken from the processor:
                // without this, a wrong latency that the audio also followed would pass.
                ASSERT_EQ (processor.getLatencySamples(), expectedLatencyFor (sampleRate));

                if (path == Path::ownBypass)
                    setParameter (processor, tidewell::ParamIDs::bypassToggle, 1.0f);
                else if (path == Path::mixZero)
                    setParameter (processor, tidewell::ParamIDs::mix, 0.0f);

                // 12288 samples are a whole number of blocks for each of the four lengths, for
                // example 24 blocks of 512.
                juce::AudioBuffer<float> signal (2, 3 * 4096);
                signal.clear();
                // The channels get different values, so swapped or mixed channels would show. Both
                // values are exact in binary floating point, which suits the exact comparison
                // below.
                signal.setSample (0, 100, 0.5f);
                signal.setSample (1, 100, -0.25f);
                juce::MidiBuffer midi;

                for (int start = 0; start < signal.getNumSamples(); start += blockLength)
                {
                    // This buffer refers to the signal's memory and copies nothing, so processing
                    // replaces the input in place and the signal ends up holding the output.
                    juce::AudioBuffer<float> block (signal.getArrayOfWritePointers(), 2, start, std::min (blockLength, signal.getNumSamples() - start));

                    if (path == Path::hostBypass)
                        processor.processBlockBypassed (block, midi);
                    else
                        processor.processBlock (block, midi);
                }

                const auto arrival = 100 + processor.getLatencySamples();

                // The samples around the arrival must be exactly zero, so an early, smeared or
                // repeated impulse fails as well as a late one.
                for (int i = 0; i < signal.getNumSamples(); ++i)
                {
                    const auto expectedLeft = i == arrival ? 0.5f : 0.0f;
                    const auto expectedRight = i == arrival ? -0.25f : 0.0f;
                    ASSERT_EQ (signal.getSample (0, i), expectedLeft) << sampleRate << " Hz, path " << static_cast<int> (path) << ", blocks of " << blockLength << ", sample " << i;
                    ASSERT_EQ (signal.getSample (1, i), expectedRight) << sampleRate << " Hz, path " << static_cast<int> (path) << ", blocks of " << blockLength << ", sample " << i;
                }
            }
        }
    }
}
