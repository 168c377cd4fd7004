#pragma once

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tidewell::render
{
/** The largest magnitude among `count` samples and `start`, eight samples at a time in two
    vectors of running maxima, so that no sample waits on the one before. */
inline float largestMagnitude (const float* samples, int count, float start) noexcept
{
    using Lanes = float __attribute__ ((vector_size (4 * sizeof (float))));
    constexpr int lanes = 4;
    Lanes first {}, second {};
    int i = 0;

    for (; i + 2 * lanes <= count; i += 2 * lanes)
    {
        Lanes a, b;
        std::memcpy (&a, samples + i, sizeof (a));
        std::memcpy (&b, samples + i + lanes, sizeof (b));
        a = a > -a ? a : -a;
        b = b > -b ? b : -b;
        first = a > first ? a : first;
        second = b > second ? b : second;
    }

    first = second > first ? second : first;

    for (int k = 0; k < lanes; ++k)
        start = std::max (start, first[k]);

    for (; i < count; ++i)
        start = std::max (start, std::abs (samples[i]));

    return start;
}
} // namespace tidewell::render
