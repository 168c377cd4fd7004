/*
 * Checks how knob values become engine settings and how audio is delayed, filtered and convolved
 * on its way to the detector. The mapping and latency tests compare fixed tables. The delay,
 * filter and convolution tests run noise through the engine's block-based code and compare it with
 * a plain sample-by-sample calculation, using fixed seeds so that a failure repeats. Most of the
 * processing is done in place, so the input or the expected result is kept before or apart from
 * the processed buffers. One test runs the complete engine to pin down when a gain change is
 * heard.
 */
#include "EngineTestSupport.h"

#include "engine/CarrierConvolution.h"
#include "engine/DetectorChain.h"
#include "engine/LevelingEngine.h"
#include "engine/SampleDelay.h"
#include "engine/SignalRouting.h"

#include <gtest/gtest.h>

#include <random>

using namespace tidewell;

TEST (ParameterMapping, KnobsMapToEngineUnits)
{
    struct Case
    {
        float (*map) (float);
        float value;
        float expected;
    };
    // The target factor follows two straight lines that meet at 1.0: a knob at 0.25 is halfway
    // from 0.1 to 1.0, hence 0.55. The decibel knob covers 20 dB either way, with unity in the
    // middle. The transient multiplier is linear, so 0.5 gives (0.5 + 5) / 2 = 2.75.
    const Case cases[] = {
        { mapping::targetFactorFor, 0.5f, 1.0f },
        { mapping::targetFactorFor, 0.0f, 0.1f },
        { mapping::targetFactorFor, 1.0f, 10.0f },
        { mapping::targetFactorFor, 0.25f, 0.55f },
        { mapping::attackCoeffFor, 0.0f, 0.5f },
        { mapping::attackCoeffFor, 1.0f, 0.98f },
        { mapping::releaseCoeffFor, 0.0f, 0.5f },
        { mapping::releaseCoeffFor, 1.0f, 0.99f },
        { mapping::transientMultiplierFor, 0.0f, 0.5f },
        { mapping::transientMultiplierFor, 1.0f, 5.0f },
        { mapping::transientMultiplierFor, 0.5f, 2.75f },
        { mapping::decibelKnobGain, 0.5f, 1.0f },
        { mapping::decibelKnobGain, 1.0f, 10.0f },
        { mapping::decibelKnobGain, 0.0f, 0.1f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (c.map (c.value), c.expected, 1.0e-5f) << "value " << c.value;
}

TEST (ParameterMapping, SnapshotTakesEveryValue)
{
    EngineParameters e;
    e.minGain = 0.25f;
    e.dePumpRelease = 0.75f;
    e.maxGain = 0.6f;
    e.modeDual = true;
    e.auditionDetector = true;

    ParameterSnapshot p;
    p.refresh (e);

    EXPECT_FLOAT_EQ (p.gainFloor, 0.75f);
    EXPECT_FLOAT_EQ (p.dePumpFloor, 0.25f);
    EXPECT_FLOAT_EQ (p.boostAmount, 0.6f);
    // No target is set above, so this comes from the default. On the lower line of the target
    // mapping, 0.82 = 0.1 + 0.9 * 0.8, a knob at 0.4.
    EXPECT_FLOAT_EQ (p.targetFactor, 0.82f);
    EXPECT_TRUE (p.modeDual && p.modeFraction && p.auditionListen);
    // Negative zero equals zero and must read as off, while a value as small as 0.01 is already
    // on; the switch point is not 0.5.
    EXPECT_FALSE (isToggleOn (-0.0f));
    EXPECT_TRUE (isToggleOn (0.01f));
}

TEST (SignalRouting, LatencyAndDetectorDelayFollowRateAndLag)
{
    // The latency is the same time at these rates, 472 / 48000 s, rounded down to whole samples:
    // 44100 Hz gives 433.65, so 433.
    const std::pair<double, int> latencies[] = { { 48000.0, 472 }, { 44100.0, 433 }, { 88200.0, 867 }, { 96000.0, 944 }, { 192000.0, 1888 }, { 22050.0, 216 } };

    for (const auto& [rate, expected] : latencies)
        EXPECT_EQ (SignalRouting::latencySamplesFor (rate), expected) << rate;

    // Below 0.5 these values fit 2 * lag * latency rounded down: 2 * 0.45 * 472 = 424.8 gives 424.
    // At 0.5 the delay drops back to 0, and it reaches the full latency again at 1.0.
    const std::pair<float, int> delays[] = { { 0.45f, 424 }, { 0.49f, 462 }, { 0.5f, 0 }, { 1.0f, 472 }, { 0.0f, 0 } };

    for (const auto& [lag, expected] : delays)
        EXPECT_EQ (SignalRouting::detectorDelayFor (lag, 472), expected) << lag;
}

TEST (SampleDelay, MatchesPerSampleDelayOverChangingBlocksAndDelays)
{
    SampleDelay delay;
    delay.prepare (2, 600, 512);

    std::mt19937 random (7);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    std::vector<float> history;
    const std::pair<int, int> blocks[] = { { 512, 0 }, { 7, 5 }, { 300, 5 }, { 1, 600 }, { 512, 600 }, { 64, 123 }, { 200, 1 } };

    for (const auto& [length, delaySamples] : blocks)
    {
        delay.setDelay (delaySamples);
        std::vector<float> left (static_cast<size_t> (length)), right (left.size());

        for (auto& x : left)
            x = noise (random);

        // The right channel is the exact negative of the left, so mixed-up channels show as a
        // wrong sign.
        for (size_t i = 0; i < left.size(); ++i)
            right[i] = -left[i];

        // The input must be saved before processing, which overwrites it in place.
        const auto start = history.size();
        history.insert (history.end(), left.begin(), left.end());
        float* io[] = { left.data(), right.data() };
        delay.process (io, io, length);

        for (size_t i = 0; i < left.size(); ++i)
        {
            // The fourth block starts at sample 819 with a delay of 600, so its one sample must
            // equal history[219], from the first block. A new delay applies from the first sample
            // of a block, with no fade.
            const auto source = static_cast<long> (start + i) - delaySamples;
            const auto expected = source >= 0 ? history[static_cast<size_t> (source)] : 0.0f;
            ASSERT_EQ (left[i], expected) << "block of " << length << ", sample " << i;
            ASSERT_EQ (right[i], -expected);
        }
    }
}

TEST (DetectorChain, CutoffsFollowTheirKnobsAndStayBelowNyquist)
{
    EXPECT_FLOAT_EQ (DetectorChain::highPassCutoffHz (0.0f), 20.0f);
    EXPECT_FLOAT_EQ (DetectorChain::highPassCutoffHz (1.0f), 200.0f);
    EXPECT_FLOAT_EQ (DetectorChain::lowPassCutoffHz (1.0f, 48000.0), 20000.0f);
    EXPECT_FLOAT_EQ (DetectorChain::lowPassCutoffHz (0.0f, 48000.0), 2000.0f);
    EXPECT_FLOAT_EQ (DetectorChain::lowPassCutoffHz (1.0f, 44100.0), 20000.0f);

    // At these rates 20 kHz is at or above half the sample rate, so the cutoff has to be held
    // down: at 40000 Hz it must stay below 19200 Hz.
    for (const auto rate : { 22050.0, 32000.0, 40000.0 })
        EXPECT_LT (DetectorChain::lowPassCutoffHz (1.0f, rate), 0.5 * rate * 0.96) << rate;
}

/** The reference chain against the library's own filter designs, run sample by sample. */
TEST (DetectorChain, FiltersMatchLibraryDesignsAndDetectorIsConvolvedAndScaled)
{
    using Filter = juce::dsp::IIR::Filter<float>;
    using Coefficients = juce::dsp::IIR::Coefficients<float>;
    const std::vector<float> response { 0.0f, 0.5f, -0.25f, 0.125f };
    // The response is labelled 48 kHz, yet the sum below uses one tap per sample at all three
    // rates, so the chain must not resample it.
    const auto wav = test::makeWav (response, 48000.0);

    const std::pair<float, float> settings[] = { { 0.0f, 1.0f }, { 0.7f, 0.3f } };

    for (const auto& [lowPassValue, highPassValue] : settings)
    {
        for (const auto rate : { 44100.0, 48000.0, 96000.0 })
        {
            DetectorChain chain;
            chain.prepare (rate, 256, wav.getData(), wav.getSize());
            chain.updateCoefficients (lowPassValue, highPassValue);

            // The knobs are crossed: highPassValue sets the low-pass cutoff and lowPassValue the
            // high-pass one. Swapping them here would no longer match updateCoefficients.
            Filter lowPass (Coefficients::makeLowPass (rate, DetectorChain::lowPassCutoffHz (highPassValue, rate)));
            Filter highPass (Coefficients::makeHighPass (rate, DetectorChain::highPassCutoffHz (lowPassValue)));

            std::mt19937 random (3);
            std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
            juce::AudioBuffer<float> reference (2, 256), detector (2, 256);

            for (int i = 0; i < 256; ++i)
                for (int ch = 0; ch < 2; ++ch)
                    reference.setSample (ch, i, noise (random));

            // Both buffers start out equal, so one filtered sequence serves as the expected
            // reference and as the input to the expected convolution.
            detector.makeCopyOf (reference);
            std::vector<float> expected (256);

            for (int i = 0; i < 256; ++i)
                expected[static_cast<size_t> (i)] = highPass.processSample (lowPass.processSample (reference.getSample (0, i)));

            constexpr float targetFactor = 2.0f;
            chain.process (juce::dsp::AudioBlock<float> (detector), juce::dsp::AudioBlock<float> (reference), targetFactor);

            for (size_t i = 0; i < expected.size(); ++i)
            {
                ASSERT_NEAR (reference.getSample (0, static_cast<int> (i)), expected[i], 1.0e-6f) << rate << " Hz, sample " << i;

                float convolved = 0.0f;

                for (size_t k = 0; k < response.size() && k <= i; ++k)
                    convolved += response[k] * expected[i - k];

                // At sample 1 the taps give 0.5 * expected[0], so the detector must hold 0.5 *
                // 0.464 * 2 = 0.464 times that sample.
                ASSERT_NEAR (detector.getSample (0, static_cast<int> (i)), convolved * 0.464f * targetFactor, 1.0e-5f) << rate << " Hz, sample " << i;
            }
        }
    }
}

/** "input" changed between engine blocks k and k + 1 reaches the audio in block k + 2, which
    leaves the engine one block later still. */
TEST (LevelingEngine, InputGainArrivesOneBlockLate)
{
    LevelingEngine engine;
    engine.prepare (48000.0, nullptr, 0);
    // The buffers below are 512 samples long, so each call to process covers exactly one engine
    // block and block numbers can be compared directly.
    ASSERT_EQ (engine.getEngineBlockSamples(), 512);
    EngineParameters parameters;
    parameters.mix = 0.0f; // the output is the delayed dry signal times the input gain

    std::vector<float> blockLevels;

    for (int block = 0; block < 7; ++block)
    {
        parameters.input = block >= 3 ? 1.0f : 0.5f; // +20 dB from block 3 on
        juce::AudioBuffer<float> buffer (2, 512);

        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.1f, 512);

        engine.process (buffer, parameters, {});
        blockLevels.push_back (buffer.getSample (0, 511));
    }

    // The knob moves at block 3, but blocks 3 and 4 still end at the old level; block 5 carries
    // the gain of 10, 0.1 * 10 = 1.
    EXPECT_FLOAT_EQ (blockLevels[3], 0.1f);
    EXPECT_FLOAT_EQ (blockLevels[4], 0.1f);
    EXPECT_FLOAT_EQ (blockLevels[5], 1.0f);
}

/** The partitioned convolution against the plain sum, for a response several partitions
    long and host blocks of every length up to the prepared one. */
TEST (CarrierConvolution, MatchesDirectConvolutionAtAnyBlockLength)
{
    std::mt19937 random (9);
    std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
    std::vector<float> response (3001);

    // The decay still leaves about 2% of the starting level at the last tap, so the late
    // partitions count in the result.
    for (size_t k = 0; k < response.size(); ++k)
        response[k] = uniform (random) * std::exp (-static_cast<float> (k) / 800.0f) * 0.2f;

    const auto wav = test::makeWav (response, 48000.0);

    for (const auto preparedBlock : { 64, 512, 4096 })
    {
        CarrierConvolution convolution;
        ASSERT_TRUE (convolution.loadImpulseResponse (wav.getData(), wav.getSize()));
        convolution.prepare (preparedBlock);

        std::vector<float> input (6000), left, right;

        for (auto& x : input)
            x = uniform (random);

        // No length exceeds the prepared one, since the remainder plus 1 is at most preparedBlock:
        // for 64 it is 37, for 4096 it is 101.
        const int lengths[] = { 1, 37, preparedBlock, 100 % preparedBlock + 1, preparedBlock - 1, 3 };
        size_t start = 0;

        for (size_t k = 0; start < input.size(); ++k)
        {
            const auto length = std::min (static_cast<size_t> (lengths[k % std::size (lengths)]), input.size() - start);
            std::vector<float> l (input.begin() + static_cast<long> (start), input.begin() + static_cast<long> (start + length));
            std::vector<float> r (l.size());

            for (size_t i = 0; i < l.size(); ++i)
                r[i] = -0.5f * l[i];

            float* channels[] = { l.data(), r.data() };
            convolution.process (channels, static_cast<int> (length));
            left.insert (left.end(), l.begin(), l.end());
            right.insert (right.end(), r.begin(), r.end());
            start += length;
        }

        // The direct sum takes up to 3001 products per sample, so checking one sample in seven
        // saves time.
        for (size_t n = 0; n < input.size(); n += 7)
        {
            double expected = 0.0;

            for (size_t k = 0; k < response.size() && k <= n; ++k)
                expected += static_cast<double> (response[k]) * static_cast<double> (input[n - k]);

            ASSERT_NEAR (left[n], expected, 2.0e-4) << "prepared for " << preparedBlock << ", sample " << n;
            ASSERT_NEAR (right[n], -0.5 * expected, 1.0e-4);
        }
    }
}

TEST (CarrierConvolution, PassesThroughUntilAResponseIsLoaded)
{
    CarrierConvolution convolution;
    // A failed load must leave the object usable: prepare and process still work, and samples keep
    // their place and value.
    EXPECT_FALSE (convolution.loadImpulseResponse (nullptr, 0));
    convolution.prepare (128);
    std::vector<float> l { 0.5f, -0.25f, 1.0f }, r { 0.0f, 0.125f, -1.0f };
    float* channels[] = { l.data(), r.data() };
    convolution.process (channels, 3);

    EXPECT_NEAR (l[1], -0.25f, 1.0e-6f);
    EXPECT_NEAR (r[2], -1.0f, 1.0e-6f);
}
