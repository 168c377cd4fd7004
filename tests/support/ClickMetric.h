#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace tidewell::test
{
namespace detail
{
/** In-place radix-2 transform; the length is a power of two. */
inline void fft (std::vector<std::complex<double>>& x)
{
    const auto n = x.size();

    for (std::size_t i = 1, j = 0; i < n; ++i)
    {
        auto bit = n >> 1;

        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;

        j ^= bit;

        if (i < j)
            std::swap (x[i], x[j]);
    }

    for (std::size_t length = 2; length <= n; length <<= 1)
    {
        const auto turn = std::polar (1.0, -2.0 * std::numbers::pi / static_cast<double> (length));

        for (std::size_t start = 0; start < n; start += length)
        {
            std::complex<double> w (1.0);

            for (std::size_t k = 0; k < length / 2; ++k, w *= turn)
            {
                const auto a = x[start + k], b = x[start + k + length / 2] * w;
                x[start + k] = a + b;
                x[start + k + length / 2] = a - b;
            }
        }
    }
}
} // namespace detail

/** How loud a click is against the music around it: the largest share of a 2048-sample
    frame's energy above 2 kHz (Hann window, hop 512), in dB, over the frames that start at
    firstSample or later. A pure low tone scores far below -100 dB; a step in its level
    lifts the frame that holds it. */
inline float worstHighBandShareDb (const float* samples, int numSamples, double sampleRateHz, int firstSample)
{
    constexpr int frameSamples = 2048, hopSamples = 512;
    const auto firstHighBin = static_cast<int> (std::ceil (2000.0 * frameSamples / sampleRateHz));
    std::vector<std::complex<double>> frame (frameSamples);
    auto worst = 0.0;

    for (int start = firstSample; start + frameSamples <= numSamples; start += hopSamples)
    {
        for (int i = 0; i < frameSamples; ++i)
        {
            const auto hann = 0.5 - 0.5 * std::cos (2.0 * std::numbers::pi * i / (frameSamples - 1));
            frame[static_cast<std::size_t> (i)] = hann * static_cast<double> (samples[start + i]);
        }

        detail::fft (frame);
        double total = 0.0, high = 0.0;

        for (int k = 1; k <= frameSamples / 2; ++k)
        {
            const auto energy = std::norm (frame[static_cast<std::size_t> (k)]);
            total += energy;
            high += k >= firstHighBin ? energy : 0.0;
        }

        if (total > 1.0e-12)
            worst = std::max (worst, high / total);
    }

    return static_cast<float> (10.0 * std::log10 (std::max (worst, 1.0e-30)));
}
} // namespace tidewell::test
