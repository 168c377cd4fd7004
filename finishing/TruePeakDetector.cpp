/*
 * Finds each frame's true peak by running every channel through a windowed-sinc interpolation
 * filter, built once and shared by all detectors. prepare() picks the kernel and sizes the
 * history, so it must come before process(). The history carries each channel's last inputs from
 * call to call, so the filter runs on across block boundaries.
 */
#include "finishing/TruePeakDetector.h"

#include <algorithm>
#include <cmath>

namespace tidewell::render
{
namespace
{
constexpr int filterLength = TruePeakDetector::oversampling * TruePeakDetector::tapsPerPhase;
constexpr double kaiserBeta = 6.0;
// The constructor below fills both tables with the same indices, so the kernels' dimensions must
// match the detector's.
static_assert (truePeakKernels::tapsPerPhase == TruePeakDetector::tapsPerPhase && truePeakKernels::oversampling == TruePeakDetector::oversampling);

// Sums the power series of the modified Bessel function I0, each term made from the last. For x =
// 6 the factor is (3/k) squared, so terms shrink from k = 4 on and 30 of them are ample.
double besselI0 (double x)
{
    double sum = 1.0, term = 1.0;

    for (int k = 1; k < 30; ++k)
    {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
    }

    return sum;
}

/** Coefficients phase by phase: byPhase[phase][tap], tap 0 the oldest input frame. */
struct InterpolationFilter
{
    std::array<std::array<float, TruePeakDetector::tapsPerPhase>, TruePeakDetector::oversampling> byPhase {};
    truePeakKernels::PhaseTaps forKernels {}; // the same, for the kernels

    InterpolationFilter()
    {
        // A sinc cut off at the input's Nyquist frequency, centred so that phase 0 hits the
        // input samples exactly, under a Kaiser window.
        const double centre = filterLength / 2.0;
        const double pi = std::acos (-1.0);

        for (int i = 0; i < filterLength; ++i)
        {
            // Time in input frames from the filter's centre, where the sinc would be 0/0 and is
            // set to its limit, 1.
            const double t = (i - centre) / TruePeakDetector::oversampling;
            const double sinc = t == 0.0 ? 1.0 : std::sin (pi * t) / (pi * t);
            const double ratio = (i - centre) / centre;
            const double window = besselI0 (kaiserBeta * std::sqrt (std::max (0.0, 1.0 - ratio * ratio))) / besselI0 (kaiserBeta);

            // Output phase k at frame n sums taps i = 4 j + k against input frame n - j.
            const int phase = i % TruePeakDetector::oversampling;
            const int age = i / TruePeakDetector::oversampling;
            // Taps are stored in reverse so that a row of input in time order can be multiplied
            // straight through. For example, i = 6 is phase 2 at age 1, which lands in the last
            // tap but one.
            const int tap = TruePeakDetector::tapsPerPhase - 1 - age;
            const auto value = static_cast<float> (sinc * window);
            byPhase[static_cast<std::size_t> (phase)][static_cast<std::size_t> (tap)] = value;
            forKernels.taps[phase][tap] = value;
        }
    }
};

const InterpolationFilter& filter()
{
    static const InterpolationFilter instance;
    return instance;
}

} // namespace

const std::array<float, TruePeakDetector::tapsPerPhase>& TruePeakDetector::phaseTaps (int phase) noexcept
{
    return filter().byPhase[static_cast<std::size_t> (phase)];
}

void TruePeakDetector::prepare (int numChannels, Lanes lanes)
{
    // Builds the shared table now, so that the first process() does not have to.
    filter();
    peaksOfChunk = (lanes == Lanes::widestAvailable ? truePeakKernels::forThisMachine() : truePeakKernels::baseline()).kernel;
    channelCount = numChannels;
    history.assign (static_cast<std::size_t> (numChannels * (tapsPerPhase - 1)), 0.0f);
    reset();
}

void TruePeakDetector::reset() noexcept
{
    std::fill (history.begin(), history.end(), 0.0f);
}

void TruePeakDetector::process (const float* const* channels, int frames, float* peaks) noexcept
{
    constexpr int kept = tapsPerPhase - 1;
    alignas (32) float line[kept + chunkFrames + maxLanes] = {};
    alignas (32) float chunkPeaks[chunkFrames + maxLanes];

    for (int ch = 0; ch < channelCount; ++ch)
    {
        float* last = history.data() + ch * kept;

        for (int start = 0; start < frames; start += chunkFrames)
        {
            // The last input frames before the chunk, then the chunk, in one row.
            const auto count = std::min (chunkFrames, frames - start);
            std::copy (last, last + kept, line);
            std::copy (channels[ch] + start, channels[ch] + start + count, line + kept);
            peaksOfChunk (line, count, chunkPeaks, filter().forKernels);
            // Keeps the row's last `kept` samples for the next chunk or call. This also holds for
            // a chunk shorter than the history: 3 new frames push out the 3 oldest and the others
            // move down.
            std::copy (line + count, line + count + kept, last);

            // The first channel overwrites, so the caller need not clear `peaks`; later channels
            // can only raise them.
            for (int i = 0; i < count; ++i)
                peaks[start + i] = ch == 0 ? chunkPeaks[i] : std::max (peaks[start + i], chunkPeaks[i]);
        }
    }

    if (channelCount == 0)
        std::fill (peaks, peaks + frames, 0.0f);
}
} // namespace tidewell::render
