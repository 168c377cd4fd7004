#include "TruePeakDetector.h"

#include <algorithm>
#include <cmath>

namespace tidewell::render
{
namespace
{
constexpr int filterLength = TruePeakDetector::oversampling * TruePeakDetector::tapsPerPhase;
constexpr double kaiserBeta = 6.0;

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

/** Coefficients laid out tap by tap with the four phases side by side, so one tap of all
    phases is one short vector: coefficients[tap][phase], tap 0 the oldest input frame. */
struct InterpolationFilter
{
    alignas (16) std::array<std::array<float, TruePeakDetector::oversampling>, TruePeakDetector::tapsPerPhase> byTap {};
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
            byTap[static_cast<std::size_t> (tap)][static_cast<std::size_t> (phase)] = value;
            byPhase[static_cast<std::size_t> (phase)][static_cast<std::size_t> (tap)] = value;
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

void TruePeakDetector::prepare (int numChannels)
{
    filter();
    channelCount = numChannels;
    history.assign (static_cast<std::size_t> (numChannels * 2 * tapsPerPhase), 0.0f);
    reset();
}

void TruePeakDetector::reset() noexcept
{
    std::fill (history.begin(), history.end(), 0.0f);
    position = 0;
}

void TruePeakDetector::process (const float* const* channels, int frames, float* peaks) noexcept
{
    // The four phases of one tap are one short vector, so each input frame costs one
    // multiply-add per tap whatever the machine's vector width.
    using FourPhases = float __attribute__ ((vector_size (oversampling * sizeof (float))));
    static_assert (oversampling == 4);

    FourPhases taps[tapsPerPhase];

    for (int tap = 0; tap < tapsPerPhase; ++tap)
        for (int phase = 0; phase < oversampling; ++phase)
            taps[tap][phase] = filter().byTap[static_cast<std::size_t> (tap)][static_cast<std::size_t> (phase)];

    for (int ch = 0; ch < channelCount; ++ch)
    {
        float* lines = history.data() + ch * 2 * tapsPerPhase;
        const float* input = channels[ch];
        int writeAt = position;

        for (int n = 0; n < frames; ++n)
        {
            // Each frame is stored twice, so the last tapsPerPhase frames always sit in a row.
            lines[writeAt] = input[n];
            lines[writeAt + tapsPerPhase] = input[n];
            writeAt = writeAt + 1 == tapsPerPhase ? 0 : writeAt + 1;
            const float* window = lines + writeAt;

            FourPhases sums = taps[0] * window[0];

            for (int tap = 1; tap < tapsPerPhase; ++tap)
                sums += taps[tap] * window[tap];

            const FourPhases magnitudes = sums > -sums ? sums : -sums;
            const auto peak = std::max (std::max (magnitudes[0], magnitudes[1]), std::max (magnitudes[2], magnitudes[3]));
            peaks[n] = ch == 0 ? peak : std::max (peaks[n], peak);
        }

        if (ch == channelCount - 1)
            position = writeAt;
    }

    if (channelCount == 0)
        std::fill (peaks, peaks + frames, 0.0f);
}
} // namespace tidewell::render
