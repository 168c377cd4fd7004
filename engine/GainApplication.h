#pragma once

#include "engine/EngineKernels.h"
#include "engine/EnvelopeLag.h"

#include <vector>

namespace tidewell
{
struct ParameterSnapshot;

/** Applies a channel's smoothed gain to the dry signal sample by sample: delayed by the
    envelope lag (or, without lag, depth-scaled by the cut and boost ranges), drawn toward
    unity over each beat by the swell, blended back toward dry on quiet samples by DePump,
    and limited to [-1, 1]. Each block's new gain is ramped in from the one it replaces, and
    the swell follows the beat sample by sample, so the gain never jumps. */
class GainApplication
{
public:
    /** L: 1 without lag, up to 10 * latency samples. */
    static int lagLengthFor (float envelopeLagAmount, int latencySamples) noexcept;

    void prepare (int latencySamples, int maximumBlockSamples);

    /** Forgets the gains applied so far: the lag register holds unity again. */
    void reset() noexcept { envelopeLag.reset(); }

    /** Once per block, before the channels. beatPosition is the block start's in quarter
        notes; quarterNotesPerSample is how far the beat moves with each sample, 0 without a
        tempo. */
    void beginBlock (const ParameterSnapshot& snapshot, double beatPosition, double quarterNotesPerSample, float swellStartPoint) noexcept;

    /** Writes wet from dry; returns the gain applied to the last sample. */
    float process (int channel, float gainState, const float* dry, float* wet, int numSamples) noexcept;

    const EnvelopeLag& getEnvelopeLag() const noexcept { return envelopeLag; }

private:
    /** The swell's amounts for the block's first numSamples samples, worked out once for
        both channels, which share the beat. */
    const float* swellAmountsFor (int numSamples) noexcept;
    void applySwell (float* gains, int numSamples) noexcept;

    const engineKernels::Table* kernels = &engineKernels::kernelsForThisMachine();
    EnvelopeLag envelopeLag;
    std::vector<float> gains; // per sample of the block
    std::vector<float> lagInput; // the ramp written into the lag register
    std::vector<float> swellAmounts; // per sample of the block
    int swellAmountsReady = 0; // samples of the block whose amounts are in swellAmounts
    double swellPhase = 0.0; // the beat's phase at the first sample not yet worked out
    int latencySamples = 0;

    bool lagOn = false;
    bool swellOn = false;
    bool dePumpOn = false;
    float gainFloor = 0.0f;
    float boostAmount = 1.0f;
    double beatPhase = 0.0; // 0..1 within the quarter note, at the block start
    double beatPhasePerSample = 0.0;
    float swellStart = 0.0f;
    float swellStrength = 0.0f;
    float swellAmountOnReturn = 0.0f; // where the return starts from
    float dePumpLevel = 0.0f; // amplitude below which DePump acts
    float dePumpFloor = 1.0f;
};
} // namespace tidewell
