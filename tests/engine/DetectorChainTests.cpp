/*
 * Feeds noise through the detector chain and compares it with two library filters in series, then
 * with a direct convolution of their output. The chain works in place on two buffers: the
 * reference ends up filtered, the detector filtered, convolved and scaled. A further test
 * evaluates the low-pass coefficients as a complex frequency response and holds designs at other
 * rates against the one at 48 kHz.
 */
#include "EngineTestSupport.h"

#include "engine/BandLimitFilters.h"
#include "engine/DetectorChain.h"

#include <gtest/gtest.h>

#include <complex>
#include <random>
#include <utility>
#include <vector>

using namespace tidewell;

TEST (DetectorChain, CutoffsFollowTheirKnobsAndStayBelowNyquist)
{
    EXPECT_FLOAT_EQ (DetectorChain::highPassCutoffHz (0.0f), 20.0f);
    EXPECT_FLOAT_EQ (DetectorChain::highPassCutoffHz (1.0f), 200.0f);
    EXPECT_FLOAT_EQ (DetectorChain::lowPassCutoffHz (1.0f, 48000.0), 20000.0f);
    EXPECT_FLOAT_EQ (DetectorChain::lowPassCutoffHz (0.0f, 48000.0), 2000.0f);
    EXPECT_FLOAT_EQ (DetectorChain::lowPassCutoffHz (1.0f, 44100.0), 20000.0f);

    // With the knob fully open the cutoff would be 20 kHz, above half of each of these rates or
    // equal to it. The bound is 96 % of half the rate: 10584 Hz at 22050 and 19200 Hz at 40000.
    for (const auto rate : { 22050.0, 32000.0, 40000.0 })
        EXPECT_LT (DetectorChain::lowPassCutoffHz (1.0f, rate), 0.5 * rate * 0.96) << rate;
}

/** The reference chain against the library's own filter designs, run sample by sample, at
    48 kHz and below 44.1 kHz; a response made at the engine's rate is convolved as it is. */
TEST (DetectorChain, FiltersMatchLibraryDesignsAndDetectorIsConvolvedAndScaled)
{
    using Filter = juce::dsp::IIR::Filter<float>;
    using Coefficients = juce::dsp::IIR::Coefficients<float>;
    // The leading zero makes the convolved detector trail the reference by a sample, so a chain
    // that skipped the response could not pass.
    const std::vector<float> response { 0.0f, 0.5f, -0.25f, 0.125f };
    const std::pair<float, float> settings[] = { { 0.0f, 1.0f }, { 0.7f, 0.3f } };

    for (const auto& [lowPassValue, highPassValue] : settings)
    {
        for (const auto rate : { 22050.0, 32000.0, 48000.0 })
        {
            const auto wav = test::makeWav (response, rate);
            DetectorChain chain;
            chain.prepare (rate, 256, wav.getData(), wav.getSize());
            chain.updateCoefficients (lowPassValue, highPassValue);

            // The knob names cross over here: highPassValue sets the low-pass cutoff and
            // lowPassValue the high-pass one, in step with the argument order of
            // updateCoefficients. The first setting, 0 and 1, therefore opens both filters as far
            // as they go.
            Filter lowPass (Coefficients::makeLowPass (rate, DetectorChain::lowPassCutoffHz (highPassValue, rate)));
            Filter highPass (Coefficients::makeHighPass (rate, DetectorChain::highPassCutoffHz (lowPassValue)));

            std::mt19937 random (3);
            std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
            juce::AudioBuffer<float> reference (2, 256), detector (2, 256);

            for (int i = 0; i < 256; ++i)
                for (int ch = 0; ch < 2; ++ch)
                    reference.setSample (ch, i, noise (random));

            detector.makeCopyOf (reference);
            std::vector<float> expected (256);

            // The expected samples have to be taken before the chain runs, because it overwrites
            // the reference buffer. The low-pass comes first, then the high-pass.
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

                // The detector is built from the filtered signal, not from the raw noise; its
                // total scale here is 0.464 * 2 = 0.928.
                ASSERT_NEAR (detector.getSample (0, static_cast<int> (i)), convolved * 0.464f * targetFactor, 1.0e-5f) << rate << " Hz, sample " << i;
            }
        }
    }
}

namespace
{
std::complex<double> responseAt (const BandLimitFilters::Coefficients& c, double rate, double frequencyHz)
{
    // z stands for a delay of one sample, so the coefficients multiply its rising powers directly,
    // with a leading denominator term of 1. At 0 Hz z is 1 and the result is (b0 + b1 + b2) / (1 +
    // a1 + a2).
    const auto z = std::polar (1.0, -2.0 * juce::MathConstants<double>::pi * frequencyHz / rate);
    const auto [b0, b1, b2, a1, a2] = c;
    return (static_cast<double> (b0) + static_cast<double> (b1) * z + static_cast<double> (b2) * z * z)
        / (1.0 + static_cast<double> (a1) * z + static_cast<double> (a2) * z * z);
}
} // namespace

/** From 44.1 kHz up the low-pass is fitted to the 48 kHz design's response, magnitude and
    phase, up to 20 kHz (18 kHz at 44.1 kHz); the library's own design at 96 kHz is 0.8 dB
    lower at 15 kHz and 28 degrees off, at 44.1 kHz 0.09 dB higher and 12 degrees off. */
TEST (DetectorChain, LowPassFrom44kHzUpFollowsThe48kHzResponse)
{
    struct Case
    {
        double rate;
        float cutoffHz;
    };

    const Case cases[] = { { 44100.0, 20000.0f }, { 44100.0, 19000.0f }, { 44100.0, 15000.0f }, { 44100.0, 10000.0f }, { 44100.0, 2000.0f }, { 88200.0, 20000.0f }, { 96000.0, 20000.0f }, { 96000.0, 15000.0f }, { 96000.0, 10000.0f }, { 96000.0, 2000.0f }, { 176400.0, 12000.0f }, { 192000.0, 20000.0f }, { 192000.0, 5000.0f }, { 384000.0, 20000.0f } };

    for (const auto& c : cases)
    {
        BandLimitFilters reference, filters;
        reference.setCoefficients (48000.0, c.cutoffHz, 20.0f);
        filters.setCoefficients (c.rate, c.cutoffHz, 20.0f);

        EXPECT_NEAR (std::abs (responseAt (filters.getLowPass(), c.rate, 0.0)), 1.0, 1.0e-5) << c.rate << " Hz, cutoff " << c.cutoffHz;

        // At 44.1 kHz the limit is 18081 Hz, so the last step checked is 18000 Hz; from 88.2 kHz
        // up the 20 kHz limit applies.
        for (double f = 0.0; f <= std::min (20000.0, 0.41 * c.rate); f += 250.0)
        {
            const auto wanted = responseAt (reference.getLowPass(), 48000.0, f);
            // The distance between the complex values covers magnitude and phase together: near
            // unity gain, 0.05 allows about 0.4 dB or just under 3 degrees.
            ASSERT_LT (std::abs (responseAt (filters.getLowPass(), c.rate, f) - wanted), 0.05)
                << c.rate << " Hz, cutoff " << c.cutoffHz << ", at " << f << " Hz";
        }
    }

    // The same cutoff set again keeps the coefficients; another rate designs afresh.
    BandLimitFilters filters;
    filters.setCoefficients (96000.0, 20000.0f, 20.0f);
    const auto designed = filters.getLowPass();
    filters.setCoefficients (96000.0, 20000.0f, 20.0f);
    EXPECT_EQ (filters.getLowPass(), designed);
    filters.setCoefficients (48000.0, 20000.0f, 20.0f);
    EXPECT_NE (filters.getLowPass(), designed);
}
