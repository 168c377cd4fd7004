// The true-peak kernel, written once. Each target includes this file once, with
// TIDEWELL_TRUE_PEAK_TARGET naming the namespace it goes into and TIDEWELL_TRUE_PEAK_LANES the
// frames it works out at once: the baseline in TruePeakKernels.cpp, AVX2 in
// TruePeakKernels_avx2.cpp, the one file built with -mavx2. Everything here is inline and in
// that namespace, so no code built for one target is shared with another.
#include "finishing/TruePeakKernels.h"

#include <cstring>

#if ! defined(TIDEWELL_TRUE_PEAK_TARGET) || ! defined(TIDEWELL_TRUE_PEAK_LANES)
 #error "define TIDEWELL_TRUE_PEAK_TARGET and TIDEWELL_TRUE_PEAK_LANES before including TruePeakKernelSource.h"
#endif

namespace tidewell::render::truePeakKernels::TIDEWELL_TRUE_PEAK_TARGET
{
constexpr int lanes = TIDEWELL_TRUE_PEAK_LANES;
using Lanes = float __attribute__ ((vector_size (lanes * sizeof (float))));

/** Phase 0 of the interpolation falls on the input samples themselves; the other three are
    filtered, `lanes` consecutive frames at a time, summed tap by tap in the same order on
    every target, so the peaks are the same everywhere. */
inline void peaksOf (const float* line, int frames, float* peaks, const PhaseTaps& phases) noexcept
{
    // No lambdas here: they would be built for the baseline and pass wide vectors wrongly.
    for (int i = 0; i < frames; i += lanes)
    {
        Lanes inputs, sums[3];
        std::memcpy (&inputs, line + i, sizeof (inputs));

        for (int k = 0; k < 3; ++k)
            sums[k] = phases.taps[k + 1][0] * inputs;

        for (int tap = 1; tap < tapsPerPhase; ++tap)
        {
            std::memcpy (&inputs, line + i + tap, sizeof (inputs));

            for (int k = 0; k < 3; ++k)
                sums[k] += phases.taps[k + 1][tap] * inputs;
        }

        Lanes peak;
        std::memcpy (&peak, line + i + centreTap, sizeof (peak));
        peak = peak > -peak ? peak : -peak;

        for (auto sum : sums)
        {
            sum = sum > -sum ? sum : -sum;
            peak = sum > peak ? sum : peak;
        }

        std::memcpy (peaks + i, &peak, sizeof (peak));
    }
}

constexpr Choice choice { &peaksOf, lanes };
} // namespace tidewell::render::truePeakKernels::TIDEWELL_TRUE_PEAK_TARGET
