#include "EngineTestSupport.h"

#include "engine/DetectorChain.h"

#include <gtest/gtest.h>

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

    for (const auto rate : { 22050.0, 32000.0, 40000.0 })
        EXPECT_LT (DetectorChain::lowPassCutoffHz (1.0f, rate), 0.5 * rate * 0.96) << rate;
}

/** The reference chain against the library's own filter designs, run sample by sample; a
    response made at the engine's rate is convolved as it is. */
TEST (DetectorChain, FiltersMatchLibraryDesignsAndDetectorIsConvolvedAndScaled)
{
    using Filter = juce::dsp::IIR::Filter<float>;
    using Coefficients = juce::dsp::IIR::Coefficients<float>;
    const std::vector<float> response { 0.0f, 0.5f, -0.25f, 0.125f };
    const std::pair<float, float> settings[] = { { 0.0f, 1.0f }, { 0.7f, 0.3f } };

    for (const auto& [lowPassValue, highPassValue] : settings)
    {
        for (const auto rate : { 44100.0, 48000.0, 96000.0 })
        {
            const auto wav = test::makeWav (response, rate);
            DetectorChain chain;
            chain.prepare (rate, 256, wav.getData(), wav.getSize());
            chain.updateCoefficients (lowPassValue, highPassValue);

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

                ASSERT_NEAR (detector.getSample (0, static_cast<int> (i)), convolved * 0.464f * targetFactor, 1.0e-5f) << rate << " Hz, sample " << i;
            }
        }
    }
}
