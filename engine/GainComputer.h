#pragma once

#include <algorithm>
#include <array>
#include <cstddef>

namespace tidewell
{
struct ParameterSnapshot;

/** Once per block and channel, turns the two window peaks into a target gain (ratio shaped
    by "scale", gated by a threshold with a soft knee, bounded against the previous target and
    the boost/cut range) and moves the smoothed gain toward it in the selected mode. */
class GainComputer
{
public:
    struct Channel
    {
        float gainState = 1.0f; // smoothed gain, linear
        float targetGain = 1.0f;
        float previousTarget = noPreviousTarget;
        bool attackActive = false;
    };

    /** Marks that no target has been computed yet. */
    static constexpr float noPreviousTarget = 99.0f;

    void computeGain (int channel,
                      float detectorPeak,
                      float referencePeak,
                      float windowLevel,
                      const ParameterSnapshot& snapshot,
                      bool auditionLatched,
                      bool transientActive) noexcept;

    /** Pulls both gains toward their mean; "stereoLink" 1 makes them equal. */
    void linkChannels (float stereoLinkAmount) noexcept;

    const Channel& get (int channel) const noexcept { return channels[static_cast<std::size_t> (channel)]; }
    Channel& get (int channel) noexcept { return channels[static_cast<std::size_t> (channel)]; }

    float getEffectiveThreshold() const noexcept { return effectiveThreshold; }
    float getLevelDifference (int channel) const noexcept { return levelDifference[static_cast<std::size_t> (channel)]; }

private:
    /** The boost/cut range: the lowest and highest gain, linear. */
    struct Range
    {
        float lowest, highest;

        float clamp (float gain) const noexcept { return gain < lowest ? lowest : std::min (gain, highest); }
    };

    // The steps of computeGain, in order.
    static float effectiveThresholdFor (const ParameterSnapshot& snapshot) noexcept;
    static float levelDifferenceOf (float detectorPeak, float referencePeak, float transientEmphasis, bool transientActive) noexcept;
    static float scaledRatio (float detectorPeak, float referencePeak, float windowLevel, const ParameterSnapshot& snapshot, bool auditionLatched) noexcept;
    static float thresholded (float target, float levelDifference, float threshold, const ParameterSnapshot& snapshot) noexcept;
    static float boundedByPreviousTarget (float target, float previousTarget) noexcept;
    static Range rangeFor (const ParameterSnapshot& snapshot) noexcept;
    /** The smoothed gain's next value in the selected approach mode; sets attackActive. */
    static float approach (Channel& channel, float target, float boundedTarget, const ParameterSnapshot& snapshot) noexcept;

    std::array<Channel, 2> channels {};
    std::array<float, 2> levelDifference {};
    float effectiveThreshold = 0.0f;
};
} // namespace tidewell
