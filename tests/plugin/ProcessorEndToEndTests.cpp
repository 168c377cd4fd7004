/*
 * Feeds synthetic stereo signals through whole processor instances and compares the result with
 * the input, with a second instance or with fixed limits. The helpers make seeded noise, shape it
 * into bursts at two levels and measure those levels again in a buffer. Apart from the first test,
 * each case prepares the processor before audio flows. From then on output lags input by
 * getLatencySamples, so comparisons between the two shift the index by that amount. Equality is
 * exact where the gain is held at unity or two runs must match, and limits or tolerances apply
 * elsewhere.
 */
#include "tests/support/Decibels.h"
#include "tests/support/ProcessorTestSupport.h"

#include "plugin/ParameterIDs.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

namespace
{
using tidewell::test::prepare;
using tidewell::test::run;
using tidewell::test::setParameter;
using tidewell::test::SteadyTransport;

// The seed makes repeated calls return the same samples. One generator fills channel 0 completely
// before channel 1, so the two channels carry different noise.
juce::AudioBuffer<float> noise (int numSamples, float amplitude, unsigned seed)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> uniform (-amplitude, amplitude);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (ch, i, uniform (random));

    return buffer;
}

/** Drum-like bursts every 125 ms, alternating every two seconds between full scale and 18 dB softer. */
juce::AudioBuffer<float> loudAndQuietPassages (double sampleRate, int seconds)
{
    auto buffer = noise (static_cast<int> (sampleRate) * seconds, 1.0f, 5);
    // At 48 kHz a burst is 6000 samples and a passage 96000, so sixteen bursts fill a passage. The
    // cast drops a fraction: 5512.5 becomes 5512 at 44.1 kHz.
    const auto burstSamples = static_cast<int> (sampleRate * 0.125);
    const auto passageSamples = static_cast<int> (sampleRate * 2.0);

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        // Integer division numbers the passages from zero and the even ones are loud. At 48 kHz
        // sample 100000 lies in passage 1 and is scaled by 0.125, about -18 dB.
        const auto loud = (i / passageSamples) % 2 == 0;
        // The remainder restarts the decay at the head of each burst. With a time constant of 30
        // ms the envelope falls to about 0.016 within 125 ms, so the next burst begins with a
        // sharp attack.
        const auto envelope = std::exp (-static_cast<float> (i % burstSamples) / static_cast<float> (sampleRate * 0.03));
        const auto gain = (loud ? 1.0f : 0.125f) * envelope;

        for (int ch = 0; ch < 2; ++ch)
            buffer.setSample (ch, i, buffer.getSample (ch, i) * gain);
    }

    return buffer;
}

/** Mean short-term level (RMS over 100 ms, in dB) of the loud and the quiet passages, leaving
    out the first passage and the first half second of each. */
std::pair<float, float> passageLevels (const juce::AudioBuffer<float>& buffer, double sampleRate, int offsetSamples)
{
    const auto window = static_cast<int> (sampleRate * 0.1);
    const auto passageSamples = static_cast<int> (sampleRate * 2.0);
    double loudSum = 0.0, quietSum = 0.0;
    int loudCount = 0, quietCount = 0;

    // start counts in input time and the offset is added only when reading, so delayed output is
    // sorted by the passage that caused it. Taking the offset off the bound keeps the last window
    // inside the buffer.
    for (int start = passageSamples; start + window <= buffer.getNumSamples() - offsetSamples; start += window)
    {
        // At 48 kHz this leaves 15 windows of 4800 samples in a full passage. They span 72000
        // samples, exactly twelve bursts, so loud and quiet averages cover the burst shape
        // equally.
        if (start % passageSamples < passageSamples / 4)
            continue;

        const auto level = tidewell::test::decibels (buffer.getRMSLevel (0, start + offsetSamples, window));
        const auto loud = (start / passageSamples) % 2 == 0;
        (loud ? loudSum : quietSum) += static_cast<double> (level);
        ++(loud ? loudCount : quietCount);
    }

    // Both counts must be above zero, or the division yields NaN. As the first loud passage is
    // left out, the buffer has to run beyond the first half second of the third passage.
    return { static_cast<float> (loudSum / loudCount), static_cast<float> (quietSum / quietCount) };
}
} // namespace

TEST (ProcessorEndToEnd, AudioPassesUntouchedBeforePrepare)
{
    // Without a prepare call there is no delay either, so the same index is compared on both
    // sides.
    TidewellAudioProcessor processor;
    const auto input = noise (512, 0.5f, 1);
    const auto output = run (processor, input, { 512 });

    for (int i = 0; i < 512; ++i)
        ASSERT_EQ (output.getSample (1, i), input.getSample (1, i));
}

/** The host's bypass keeps the track in time like the plug-in's own: the input leaves delayed
    by the reported latency, so switching it on and off mid-stream leaves no seam. */
TEST (ProcessorEndToEnd, HostBypassKeepsTheLatencyAndSwitchesSeamlessly)
{
    for (const auto rate : { 44100.0, 48000.0, 96000.0 })
    {
        TidewellAudioProcessor processor;
        prepare (processor, rate, 256);
        setParameter (processor, tidewell::ParamIDs::threshold, 1.0f); // the rider stays at unity
        setParameter (processor, tidewell::ParamIDs::softKnee, 0.0f);
        const auto latency = processor.getLatencySamples();

        juce::AudioBuffer<float> input (2, 40 * 256);

        // The lone impulse at sample 3 falls into the first, bypassed block and pins down the
        // delay to the sample. The sine after sample 2000 would show a jump where the bypass
        // switches.
        for (int i = 0; i < input.getNumSamples(); ++i)
            for (int ch = 0; ch < 2; ++ch)
                input.setSample (ch, i, i == 3 ? 1.0f : (i > 2000 ? 0.4f * std::sin (0.05f * static_cast<float> (i)) : 0.0f));

        juce::AudioBuffer<float> output (input);
        juce::MidiBuffer midi;

        for (int block = 0; block < 40; ++block)
        {
            // The part refers to the memory of output and copies nothing, so each call replaces
            // its 256 samples in place.
            juce::AudioBuffer<float> part (output.getArrayOfWritePointers(), 2, block * 256, 256);
            // Blocks 0 to 3 are bypassed, 4 and 5 processed, 6 to 8 bypassed, 9 to 11 processed,
            // and so on in threes.
            const auto hostBypass = block < 4 || (block / 3) % 2 == 0; // on from the start, then toggled

            if (hostBypass)
                processor.processBlockBypassed (part, midi);
            else
                processor.processBlock (part, midi);
        }

        // Both paths must give the delayed input bit for bit, so a path that missed the samples
        // taken in by the other would fail after a switch. The first latency samples must be zero.
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_EQ (output.getSample (0, i), i >= latency ? input.getSample (0, i - latency) : 0.0f) << rate << " Hz, sample " << i;
    }
}

TEST (ProcessorEndToEnd, DefaultSettingsNarrowTheLevelSpread)
{
    constexpr double rate = 48000.0;
    TidewellAudioProcessor processor;
    prepare (processor, rate, 512);
    SteadyTransport transport; // detection windows follow the beat

    const auto input = loudAndQuietPassages (rate, 16);
    const auto output = run (processor, input, { 512 }, &transport);

    // The input is measured without offset and the output with the latency, so both figures
    // describe the same stretches of signal.
    const auto [inLoud, inQuiet] = passageLevels (input, rate, 0);
    const auto [outLoud, outQuiet] = passageLevels (output, rate, processor.getLatencySamples());
    std::cout << "level spread in " << inLoud - inQuiet << " dB, out " << outLoud - outQuiet << " dB (loud "
              << inLoud << " -> " << outLoud << ", quiet " << inQuiet << " -> " << outQuiet << ")\n";

    // The input passages lie about 18 dB apart, so the output's spread has to stay below roughly
    // 17 dB.
    EXPECT_LT (outLoud - outQuiet, inLoud - inQuiet - 1.0f);
    EXPECT_GT (processor.getDisplayFeed().inputRms.load(), 0.0f);
}

/** A host that varies its block length (and one block longer than prepared) gets the same,
    time-aligned output as one with constant blocks. */
TEST (ProcessorEndToEnd, VaryingHostBlockLengthsStayContinuousAndAligned)
{
    constexpr double rate = 48000.0;
    const auto input = loudAndQuietPassages (rate, 6);

    for (const auto unityGain : { true, false })
    {
        TidewellAudioProcessor constant, varying;

        // Both instances are prepared for 512 samples, which makes the 1024-sample block of the
        // varying run twice the prepared length.
        for (auto* processor : { &constant, &varying })
        {
            prepare (*processor, rate, 512);

            if (unityGain) // threshold 1 without knee: the gain stays at unity
            {
                setParameter (*processor, tidewell::ParamIDs::threshold, 1.0f);
                setParameter (*processor, tidewell::ParamIDs::softKnee, 0.0f);
            }
        }

        // Each run has its own transport, so the second does not start from a position the first
        // has moved to.
        SteadyTransport constantTransport, varyingTransport;
        const auto reference = run (constant, input, { 512 }, &constantTransport);
        const auto output = run (varying, input, { 512, 256, 100, 1024, 512 }, &varyingTransport);
        const auto latency = constant.getLatencySamples();
        double differenceEnergy = 0.0, energy = 0.0;

        for (int i = 0; i < input.getNumSamples(); ++i)
        {
            const auto expected = reference.getSample (0, i);
            const auto difference = output.getSample (0, i) - expected;
            differenceEnergy += static_cast<double> (difference * difference);
            energy += static_cast<double> (expected * expected);

            if (unityGain)
            {
                ASSERT_EQ (output.getSample (0, i), expected) << i;
                ASSERT_EQ (expected, i >= latency ? input.getSample (0, i - latency) : 0.0f) << i;
            }
        }

        // One percent of the energy means a difference 20 dB below the reference. At unity the
        // difference is zero, and the strict comparison then still fails if the reference is
        // silent.
        EXPECT_LT (differenceEnergy, energy * 0.01) << (unityGain ? "unity" : "default");
    }
}

TEST (ProcessorEndToEnd, EverySampleRateStaysFiniteAndBounded)
{
    for (const auto rate : { 22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 })
    {
        for (const auto extreme : { false, true })
        {
            TidewellAudioProcessor processor;
            prepare (processor, rate, 512);

            if (extreme)
            {
                // Parameters not listed here stay at their defaults.
                const std::pair<const char*, float> settings[] = {
                    { tidewell::ParamIDs::level, 1.0f },
                    { tidewell::ParamIDs::maxGain, 1.0f },
                    { tidewell::ParamIDs::output, 1.0f },
                    { tidewell::ParamIDs::input, 1.0f },
                    { tidewell::ParamIDs::envelopeLag, 1.0f },
                    { tidewell::ParamIDs::lowPass, 1.0f },
                    { tidewell::ParamIDs::highPass, 0.0f },
                    { tidewell::ParamIDs::transEmph, 1.0f },
                    { tidewell::ParamIDs::threshRes, 1.0f },
                    { tidewell::ParamIDs::useBpmToggle, 0.0f },
                    { tidewell::ParamIDs::depump, 1.0f },
                    { tidewell::ParamIDs::threshold, 0.0f },
                };

                for (const auto& [id, value] : settings)
                    setParameter (processor, id, value);
            }

            // Two seconds hold only the first passage, so the signal is at the loud level
            // throughout.
            const auto output = run (processor, loudAndQuietPassages (rate, 2), { 512 });
            const auto* samples = output.getReadPointer (0);
            const auto range = juce::FloatVectorOperations::findMinAndMax (samples, output.getNumSamples());

            EXPECT_TRUE (std::isfinite (range.getStart()) && std::isfinite (range.getEnd())) << rate;
            // A peak of 4.0 is about 12 dB above full scale.
            EXPECT_LE (range.getEnd(), 4.0f);
            EXPECT_GE (range.getStart(), -4.0f);
            // An RMS of 0.001 is -60 dB. This floor stops a silent output from passing, since
            // silence would meet the limits above.
            EXPECT_GT (output.getRMSLevel (0, 0, output.getNumSamples()), 1.0e-3f) << rate;
        }
    }
}

/** Non-finite input is taken as silence: the output is that of the same signal with zeros
    there, so it stays finite and the engine carries on normally. */
TEST (ProcessorEndToEnd, NonFiniteInputIsSilencedAndTheEngineRecovers)
{
    const auto clean = loudAndQuietPassages (48000.0, 1);
    auto broken = clean;
    auto zeroed = clean;
    // In blocks of 512 samples these positions fall into blocks 1, 5 and 9, with undisturbed
    // blocks between them.
    const std::pair<int, float> faults[] = { { 1000, std::numeric_limits<float>::quiet_NaN() },
                                             { 3000, std::numeric_limits<float>::infinity() },
                                             { 5000, -std::numeric_limits<float>::infinity() } };

    for (const auto& [index, value] : faults)
    {
        broken.setSample (0, index, value);
        zeroed.setSample (0, index, 0.0f);
    }

    TidewellAudioProcessor a, b;
    prepare (a, 48000.0, 512);
    prepare (b, 48000.0, 512);
    const auto fromBroken = run (a, broken, { 512 });
    const auto fromZeroed = run (b, zeroed, { 512 });

    // NaN is unequal even to itself, so one that reached the output would fail here. The faults
    // sit in channel 0 only, and channel 1 is compared as well to show they do not spread.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < clean.getNumSamples(); ++i)
            ASSERT_EQ (fromBroken.getSample (ch, i), fromZeroed.getSample (ch, i)) << i;

    // The last 8000 samples are longer than a 6000-sample burst, so they contain a burst start.
    // This rules out two outputs that agree only because both went silent after the faults.
    EXPECT_GT (fromBroken.getRMSLevel (0, 40000, 8000), 1.0e-3f);
}
