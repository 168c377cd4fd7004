/*
 * Turns each frame's true peak into one smoothed gain and applies it to delayed audio, so that the
 * gain is already down when the peak comes out. process() runs the detector over the block, then
 * takes each peak through neededGain(), the sliding minimum, the release and the two averages, in
 * that order. prepare() sizes the window, the averages and the delay lines together and has to
 * come before process(); their state then carries over from block to block until reset().
 */
#include "finishing/TruePeakLimiter.h"

#include "finishing/Decibels.h"

#include <algorithm>
#include <cmath>

namespace tidewell::render
{
namespace
{
constexpr double reportedReductionDb = 1.0;

// Half the attack in frames, used as the length of each average: 1.5 ms at 48 kHz is 72 frames, so
// 36. Never below 1, because MovingAverage divides by its length and needs a slot to write to.
int rampHalfFrames (const TruePeakLimiter::Settings& settings) noexcept
{
    return std::max (1, static_cast<int> (std::lround (settings.attackMs * 0.001 * settings.sampleRate / 2.0)));
}
} // namespace

void TruePeakLimiter::SlidingMinimum::prepare (int windowLength)
{
    length = windowLength;

    // A power of two, so that the ring wraps with a mask.
    int capacity = 1;

    // One slot more than the window, because push() stores the new candidate before it drops an
    // expired one: a window of 83 needs 84 slots and gets 128.
    while (capacity < windowLength + 1)
        capacity *= 2;

    mask = capacity - 1;
    values.assign (static_cast<std::size_t> (capacity), 0.0f);
    indices.assign (static_cast<std::size_t> (capacity), 0);
    reset();
}

void TruePeakLimiter::SlidingMinimum::reset() noexcept
{
    front = 0;
    count = 0;
}

// The index has to rise by one per call: then at most one candidate expires per push, and the
// single check at the front is enough.
float TruePeakLimiter::SlidingMinimum::push (std::int64_t index, float value) noexcept
{
    const auto slot = [&] (int offset) { return static_cast<std::size_t> ((front + offset) & mask); };

    // Candidates no smaller than the new value can never be the minimum again.
    while (count > 0 && values[slot (count - 1)] >= value)
        --count;

    values[slot (count)] = value;
    indices[slot (count)] = index;
    ++count;

    // With length 83 and index 100, the candidate of frame 17 goes and 18 to 100 may stay. The
    // value just stored is always inside the window, so a candidate is left to return.
    if (indices[slot (0)] <= index - length)
    {
        front = (front + 1) & mask;
        --count;
    }

    return values[slot (0)];
}

void TruePeakLimiter::MovingAverage::prepare (int length)
{
    ring.assign (static_cast<std::size_t> (length), 1.0);
    inverseLength = 1.0 / length;
    reset();
}

void TruePeakLimiter::MovingAverage::reset() noexcept
{
    // Starts as though unity gain had been running all along, so there is no fade-in. The sum must
    // match the ring, since push() only corrects it by the difference between the newest and
    // oldest values.
    std::fill (ring.begin(), ring.end(), 1.0);
    sum = static_cast<double> (ring.size());
    position = 0;
}

double TruePeakLimiter::MovingAverage::push (double value) noexcept
{
    auto& oldest = ring[static_cast<std::size_t> (position)];
    sum += value - oldest;
    oldest = value;
    position = position + 1 == static_cast<int> (ring.size()) ? 0 : position + 1;
    return sum * inverseLength;
}

double TruePeakLimiter::releaseFactor (const Settings& settings, double stepFrames) noexcept
{
    // 20 ms at 48 kHz is 960 frames: after that many, about 37 % of the reduction is left.
    return std::exp (-stepFrames / (settings.releaseMs * 0.001 * settings.sampleRate));
}

TruePeakLimiter::Reach TruePeakLimiter::reachFor (const Settings& settings) noexcept
{
    // The two averages together ramp over `ramp` frames. A peak's gain must hold from the
    // moment its interpolation starts reaching the delayed audio until it stops:
    // reach + ramp frames of look-ahead, held for 2 reach + ramp frames.
    const auto ramp = 2 * rampHalfFrames (settings) - 1;
    const auto reach = TruePeakDetector::reachFrames;
    // By default ramp is 71 and both values are 83. A peak reported at frame t keeps the minimum
    // down from t to t + 82, and the averages rest on it from t + 70 to t + 82. With 82 frames of
    // delay that covers input t - 12 to t, six frames either side of the peak at t - 6.
    return { TruePeakDetector::delayFrames + reach + ramp, 2 * reach + ramp };
}

void TruePeakLimiter::prepare (const Settings& settings)
{
    channelCount = settings.channels;
    ceiling = static_cast<float> (gainFromDecibels (settings.ceilingDb - safetyMarginDb));

    const auto halfRamp = rampHalfFrames (settings);
    const auto peakReach = reachFor (settings);
    latency = peakReach.leadFrames - 1;

    detector.prepare (channelCount);
    hold.prepare (peakReach.holdFrames);
    firstSmoothing.prepare (halfRamp);
    secondSmoothing.prepare (halfRamp);
    releaseCoefficient = releaseFactor (settings, 1.0);

    peaks.assign (static_cast<std::size_t> (settings.maxBlockFrames), 0.0f);
    gains.assign (static_cast<std::size_t> (settings.maxBlockFrames), 1.0f);
    delayLines.assign (static_cast<std::size_t> (channelCount * std::max (1, latency)), 0.0f);
    reset();
}

void TruePeakLimiter::reset() noexcept
{
    detector.reset();
    hold.reset();
    firstSmoothing.reset();
    secondSmoothing.reset();
    std::fill (delayLines.begin(), delayLines.end(), 0.0f);
    delayPosition = 0;
    releasedGain = 1.0;
    framesSeen = 0;
    framesReduced = 0;
    lowestGain = 1.0;
}

void TruePeakLimiter::process (float* const* channels, int frames) noexcept
{
    // Comes before the loop, which overwrites the channels in place: the detector has to see the
    // input without gain.
    detector.process (channels, frames, peaks.data());
    const auto reportedGain = gainFromDecibels (-reportedReductionDb);
    const auto delayLength = std::max (1, latency);

    for (int n = 0; n < frames; ++n)
    {
        const auto peak = peaks[static_cast<std::size_t> (n)];
        const auto held = static_cast<double> (hold.push (framesSeen++, neededGain (peak, ceiling)));
        releasedGain = released (releasedGain, held, releaseCoefficient);
        const auto gain = secondSmoothing.push (firstSmoothing.push (releasedGain));

        if (gain < reportedGain)
            ++framesReduced;

        lowestGain = std::min (lowestGain, gain);
        const auto frameGain = static_cast<float> (gain);
        gains[static_cast<std::size_t> (n)] = frameGain;

        for (int ch = 0; ch < channelCount; ++ch)
        {
            // This slot holds the channel's input from `latency` frames ago, so it is read before
            // the incoming sample replaces it.
            auto& delayed = delayLines[static_cast<std::size_t> (ch * delayLength + delayPosition)];
            const auto incoming = channels[ch][n];
            channels[ch][n] = (latency > 0 ? delayed : incoming) * frameGain;
            delayed = incoming;
        }

        delayPosition = delayPosition + 1 == delayLength ? 0 : delayPosition + 1;
    }
}

TruePeakLimiter::Statistics TruePeakLimiter::statistics() const noexcept
{
    return { lowestGain < 1.0 ? -decibelsFromGain (lowestGain) : 0.0, framesReduced, framesSeen };
}
} // namespace tidewell::render
