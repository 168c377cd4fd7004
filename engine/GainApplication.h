#pragma once

#include "engine/EnvelopeLag.h"

#include <vector>

namespace tidewell
{
struct ParameterSnapshot;

/** Applies a channel's smoothed gain to the dry signal sample by sample: delayed by the
    envelope lag (or, without lag, depth-scaled by the cut and boost ranges), drawn toward
    unity over each beat by the swell, blended back toward dry on quiet samples by DePump,
    and limited to [-1, 1]. */
class GainApplication
{
public:
    /** L: 1 without lag, up to 10 * latency samples. */
    static int lagLengthFor (float envelopeLagAmount, int latencySamples) noexcept;

    void prepare (int latencySamples, int maximumBlockSamples);

    /** Once per block, before the channels. */
    void beginBlock (const ParameterSnapshot& snapshot, double beatPosition, float swellStartPoint) noexcept;

    /** Writes wet from dry; returns the gain applied to the last sample. */
    float process (int channel, float gainState, const float* dry, float* wet, int numSamples) noexcept;

    const EnvelopeLag& getEnvelopeLag() const noexcept { return envelopeLag; }

private:
    void applySwell (float* gains, int numSamples) const noexcept;

    EnvelopeLag envelopeLag;
    std::vector<float> gains; // per sample of the block
    int latencySamples = 0;

    bool lagOn = false;
    bool swellOn = false;
    bool dePumpOn = false;
    float gainFloor = 0.0f;
    float boostAmount = 1.0f;
    float beatPhase = 0.0f; // 0..1 within the quarter note
    float beatSmoothstep = 0.0f;
    float swellStart = 0.0f;
    float swellStrength = 0.0f;
    float dePumpLevel = 0.0f; // amplitude below which DePump acts
    float dePumpFloor = 1.0f;
};
} // namespace tidewell
