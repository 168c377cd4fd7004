/*
 * Runs random noise through the convolution in uneven host blocks, processed in place, and joins
 * the outputs again, so that anything lost between blocks shows against a directly computed sum.
 * The right channel carries the left times -0.5, which lets one sum check both. A second test
 * covers the state before a response is loaded.
 */
#include "EngineTestSupport.h"

#include "engine/CarrierConvolution.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using namespace tidewell;

/** The partitioned convolution against the plain sum, for a response several partitions
    long and host blocks of every length up to the prepared one. */
TEST (CarrierConvolution, MatchesDirectConvolutionAtAnyBlockLength)
{
    std::mt19937 random (9);
    std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
    std::vector<float> response (3001);

    // The envelope has only fallen to exp (-3.75), about 0.024, by the last tap, so late
    // partitions still weigh more than the tolerance.
    for (size_t k = 0; k < response.size(); ++k)
        response[k] = uniform (random) * std::exp (-static_cast<float> (k) / 800.0f) * 0.2f;

    const auto wav = test::makeWav (response, 48000.0);

    for (const auto preparedBlock : { 64, 512, 4096 })
    {
        CarrierConvolution convolution;
        ASSERT_TRUE (convolution.loadImpulseResponse (wav.getData(), wav.getSize()));
        convolution.prepare (48000.0, preparedBlock);

        std::vector<float> input (6000), left, right;

        for (auto& x : input)
            x = uniform (random);

        // The remainder keeps the fourth length within the prepared one: 100 % 64 + 1 = 37, while
        // 512 and 4096 both give 101.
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

        // Each sum takes up to 3001 products, so only every seventh sample is checked. Input
        // before sample 0 counts as silence.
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
    // A refused load must leave the convolution usable: prepare and process still follow, and the
    // samples come back unchanged.
    EXPECT_FALSE (convolution.loadImpulseResponse (nullptr, 0));
    convolution.prepare (48000.0, 128);
    std::vector<float> l { 0.5f, -0.25f, 1.0f }, r { 0.0f, 0.125f, -1.0f };
    float* channels[] = { l.data(), r.data() };
    convolution.process (channels, 3);

    EXPECT_NEAR (l[1], -0.25f, 1.0e-6f);
    EXPECT_NEAR (r[2], -1.0f, 1.0e-6f);
}
