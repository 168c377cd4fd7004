#include "engine/RealFft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

using tidewell::RealFft;

namespace
{
/** The textbook DFT in double precision: the reference the fast transform must match. */
std::vector<std::complex<double>> directDft (const std::vector<float>& samples)
{
    const auto n = samples.size();
    std::vector<std::complex<double>> bins (n / 2 + 1);

    for (size_t k = 0; k < bins.size(); ++k)
        for (size_t t = 0; t < n; ++t)
            bins[k] += static_cast<double> (samples[t]) * std::polar (1.0, -2.0 * M_PI * static_cast<double> (k * t % n) / static_cast<double> (n));

    return bins;
}
} // namespace

/** Forward matches the direct DFT bin for bin, and inverse gives size times the input back,
    at the sizes the engine uses and the extremes around them. */
TEST (RealFft, MatchesTheDirectTransformAndInvertsIt)
{
    std::mt19937 random (3);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);

    for (const auto order : { 1, 4, 9, 10, 13 })
    {
        SCOPED_TRACE (order);
        RealFft fft (1 << order);
        const auto n = fft.getSize();
        ASSERT_EQ (n, 1 << order);

        std::vector<float> samples (static_cast<size_t> (n));

        for (auto& s : samples)
            s = noise (random);

        std::copy (samples.begin(), samples.end(), fft.timeDomain());
        fft.forward();

        const auto expected = directDft (samples);
        const auto tolerance = 1.0e-5 * n;

        for (size_t k = 0; k < expected.size(); ++k)
        {
            EXPECT_NEAR (fft.spectrum()[2 * k], expected[k].real(), tolerance);
            EXPECT_NEAR (fft.spectrum()[2 * k + 1], expected[k].imag(), tolerance);
        }

        for (int i = 0; i < n; ++i)
            ASSERT_FLOAT_EQ (fft.timeDomain()[i], samples[static_cast<size_t> (i)]) << "forward kept its input";

        fft.inverse();

        for (int i = 0; i < n; ++i)
            ASSERT_NEAR (fft.timeDomain()[i], static_cast<float> (n) * samples[static_cast<size_t> (i)], 1.0e-5f * static_cast<float> (n));
    }
}
