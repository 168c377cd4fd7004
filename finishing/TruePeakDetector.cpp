#include "finishing/TruePeakDetector.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tidewell::render
{
namespace
{
constexpr int filterLength = TruePeakDetector::oversampling * TruePeakDetector::tapsPerPhase;
constexpr double kaiserBeta = 6.0;
constexpr int centreTap = TruePeakDetector::tapsPerPhase / 2 - 1; // phase 0's one tap, on the input sample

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

    InterpolationFilter()
    {
        // A sinc cut off at the input's Nyquist frequency, centred so that phase 0 hits the
        // input samples exactly, under a Kaiser window.
        const double centre = filterLength / 2.0;
        const double pi = std::acos (-1.0);

        for (int i = 0; i < filterLength; ++i)
        {
            const double t = (i - centre) / TruePeakDetector::oversampling;
            const double sinc = t == 0.0 ? 1.0 : std::sin (pi * t) / (pi * t);
            const double ratio = (i - centre) / centre;
            const double window = besselI0 (kaiserBeta * std::sqrt (std::max (0.0, 1.0 - ratio * ratio))) / besselI0 (kaiserBeta);

            // Output phase k at frame n sums taps i = 4 j + k against input frame n - j.
            const int phase = i % TruePeakDetector::oversampling;
            const int age = i / TruePeakDetector::oversampling;
            const int tap = TruePeakDetector::tapsPerPhase - 1 - age;
            const auto value = static_cast<float> (sinc * window);
            byPhase[static_cast<std::size_t> (phase)][static_cast<std::size_t> (tap)] = value;
        }
    }
};

const InterpolationFilter& filter()
{
    static const InterpolationFilter instance;
    return instance;
}

/** The true peaks of `frames` frames of one channel from a row holding the tapsPerPhase - 1
    frames before them and then them. Phase 0 of the interpolation falls on the input samples
    themselves; the other three are filtered, `Lanes` consecutive frames at a time, summed tap
    by tap in the same order on every machine so the peaks are the same everywhere. */
template <typename Lanes>
[[gnu::always_inline]] inline void peaksOf (const float* line, int frames, float* peaks) noexcept
{
    // No lambdas here: they would be built for the baseline and pass wide vectors wrongly.
    constexpr int lanes = sizeof (Lanes) / sizeof (float);
    constexpr int taps = TruePeakDetector::tapsPerPhase;
    const auto& phases = filter().byPhase;

    for (int i = 0; i < frames; i += lanes)
    {
        Lanes inputs, sums[3];
        std::memcpy (&inputs, line + i, sizeof (inputs));

        for (int k = 0; k < 3; ++k)
            sums[k] = phases[static_cast<std::size_t> (k + 1)][0] * inputs;

        for (int tap = 1; tap < taps; ++tap)
        {
            std::memcpy (&inputs, line + i + tap, sizeof (inputs));

            for (int k = 0; k < 3; ++k)
                sums[k] += phases[static_cast<std::size_t> (k + 1)][static_cast<std::size_t> (tap)] * inputs;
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

using FourLanes = float __attribute__ ((vector_size (4 * sizeof (float))));
void peaksFourAtOnce (const float* line, int frames, float* peaks) noexcept { peaksOf<FourLanes> (line, frames, peaks); }

// Machines with AVX2 (nearly all x86 ones) work out eight frames at once; the code for it is
// built for AVX2 alone and chosen when the tool runs, so older machines run the four-lane one.
#if defined(__x86_64__) || defined(__i386__)
using EightLanes = float __attribute__ ((vector_size (8 * sizeof (float))));
__attribute__ ((target ("avx2"))) void peaksEightAtOnce (const float* line, int frames, float* peaks) noexcept
{
    peaksOf<EightLanes> (line, frames, peaks);
}
#endif
} // namespace

const std::array<float, TruePeakDetector::tapsPerPhase>& TruePeakDetector::phaseTaps (int phase) noexcept
{
    return filter().byPhase[static_cast<std::size_t> (phase)];
}

void TruePeakDetector::prepare (int numChannels, Lanes lanes)
{
    filter();
#if defined(__x86_64__) || defined(__i386__)
    peaksOfChunk = lanes == Lanes::widestAvailable && __builtin_cpu_supports ("avx2") ? peaksEightAtOnce : peaksFourAtOnce;
#else
    static_cast<void> (lanes);
    peaksOfChunk = peaksFourAtOnce;
#endif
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
            peaksOfChunk (line, count, chunkPeaks);
            std::copy (line + count, line + count + kept, last);

            for (int i = 0; i < count; ++i)
                peaks[start + i] = ch == 0 ? chunkPeaks[i] : std::max (peaks[start + i], chunkPeaks[i]);
        }
    }

    if (channelCount == 0)
        std::fill (peaks, peaks + frames, 0.0f);
}
} // namespace tidewell::render
