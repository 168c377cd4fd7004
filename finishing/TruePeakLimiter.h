#pragma once

#include "finishing/TruePeakDetector.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace tidewell::render
{
/** A look-ahead limiter that keeps the true peak (the four-times oversampled peak) of its
    output at or below a ceiling. One gain, linked over the channels, is worked out per frame:
    the gain each true peak needs is held over the frames the peak's interpolation reaches,
    released exponentially toward unity, and smoothed by two moving averages, so it reaches
    its value within the look-ahead, has no steps and never dips below what the loudest
    peak in reach needs. The audio is delayed by latencyFrames(). Allocates only in prepare(). */
class TruePeakLimiter
{
public:
    struct Settings
    {
        double sampleRate = 48000.0;
        int channels = 2;
        int maxBlockFrames = 4096;
        double ceilingDb = -1.0; // dBTP
        double attackMs = 1.5; // the length of the gain's descent before a peak
        double releaseMs = 20.0; // the time constant of its return to unity: short, so a peak costs little loudness
    };

    /** What the limiter did since prepare() or reset(). */
    struct Statistics
    {
        double largestReductionDb = 0.0; // positive: how far the gain went below unity
        std::int64_t framesReducedOverOneDb = 0;
        std::int64_t frames = 0;
    };

    /** The peak estimate and the gain's own movement within a peak's reach are each a little
        off the meter's; the limiter aims this far (dB) below its ceiling to stay under it. */
    static constexpr double safetyMarginDb = 0.1;

    /** Where one peak's gain holds at its lowest: from leadFrames before the peak reaches the
        detector, for holdFrames frames. */
    struct Reach
    {
        int leadFrames, holdFrames;
    };

    static Reach reachFor (const Settings& settings) noexcept;

    /** The gain rule, which the limiting forecast runs too. The gain (linear) a true peak needs
        to stay at the ceiling: none for silence or a peak under it. */
    template <typename Gain>
    static Gain neededGain (Gain peak, Gain ceiling) noexcept
    {
        return peak > ceiling ? ceiling / peak : Gain (1);
    }

    /** Down at once to what the held peak needs, back up toward unity by `releasePerStep` each
        step (releaseFactor). */
    template <typename Gain>
    static Gain released (Gain previous, Gain held, Gain releasePerStep) noexcept
    {
        return std::min (held, Gain (1) - (Gain (1) - previous) * releasePerStep);
    }

    /** How much of the way below unity the gain keeps over `stepFrames` frames of release. */
    static double releaseFactor (const Settings& settings, double stepFrames) noexcept;

    void prepare (const Settings& settings);
    void reset() noexcept;

    /** Limits `frames` (at most maxBlockFrames) frames in place; the output is the input of
        latencyFrames() frames earlier. */
    void process (float* const* channels, int frames) noexcept;

    int latencyFrames() const noexcept { return latency; }

    /** The gain (linear) applied to each frame of the last block processed. */
    const float* appliedGains() const noexcept { return gains.data(); }
    Statistics statistics() const noexcept;

private:
    /** A running minimum over the last `length` values: a ring of candidate indices whose
        values rise from front to back. */
    struct SlidingMinimum
    {
        std::vector<float> values;
        std::vector<std::int64_t> indices;
        int front = 0, count = 0, length = 1, mask = 0;

        void prepare (int windowLength);
        void reset() noexcept;
        float push (std::int64_t index, float value) noexcept;
    };

    /** The mean of the last `length` values. */
    struct MovingAverage
    {
        std::vector<double> ring;
        double sum = 0.0, inverseLength = 1.0;
        int position = 0;

        void prepare (int length);
        void reset() noexcept;
        double push (double value) noexcept;
    };

    TruePeakDetector detector;
    SlidingMinimum hold;
    MovingAverage firstSmoothing, secondSmoothing;
    std::vector<float> peaks, gains, delayLines;
    int channelCount = 0, latency = 0, delayPosition = 0;
    float ceiling = 1.0f;
    double releaseCoefficient = 0.0, releasedGain = 1.0;
    std::int64_t framesSeen = 0, framesReduced = 0;
    double lowestGain = 1.0;
};
} // namespace tidewell::render
