/*
 * Chains small steps into one smoothed gain per channel: computeGain compares the peaks, shapes
 * and bounds a target, then moves gainState toward it. gainState and previousTarget carry over
 * between blocks, so the result depends on the blocks before. Run computeGain for both channels
 * before linkChannels, which rewrites the gainState that the next block starts from.
 */
#include "engine/GainComputer.h"

#include "engine/ParameterSnapshot.h"

#include <algorithm>
#include <cmath>

namespace tidewell
{
namespace
{
constexpr float gateLevel = 0.01f; // below this either peak is too quiet to judge
// The gate in computeGain keeps near-zero peaks out of the ratio but does not test windowLevel, so
// a window level of 0 relies on this to give a finite ratio.
constexpr float divisionGuard = 1.0e-9f;
constexpr float tiny = 1.0e-6f;
constexpr float thresholdOff = 0.999999f;
constexpr float maximumTargetStep = 8.0f; // per block, either way
constexpr float maximumBoostSpan = 4.0f; // "maxGain" 1 allows x5
constexpr float transientDamping = 0.9f;
constexpr float boostReleaseSpeedUp = 0.66f;
constexpr float constantStepAtZero = 0.3f;
constexpr float constantStepSpan = -0.29f; // down to 0.01 per block
constexpr float quadraticReleaseAtZero = 0.5f;
constexpr float quadraticReleaseSpan = 0.4f;

// Linear in coeff: 0.5 gives 0.3 per block and coeffAtOne gives 0.01. coeffAtOne must differ from
// 0.5, or this divides by zero.
float constantStep (float coeff, float coeffAtOne) noexcept
{
    return (coeff - 0.5f) * constantStepSpan / (coeffAtOne - 0.5f) + constantStepAtZero;
}

float stepToward (float state, float target, float delta, float step) noexcept
{
    if (step >= std::abs (delta))
        return target;

    return delta > 0.0f ? state + step : state - step;
}

// The step shrinks with the square of the distance: at speed 0.5, a delta of 0.4 moves 0.08.
// Capping it at the distance prevents overshoot: a delta of 3 would move 4.5 but moves 3.
float quadraticStep (float state, float delta, float speed) noexcept
{
    const auto step = std::min (std::abs (speed * delta * delta), std::abs (delta));
    return delta > 0.0f ? state + step : state - step;
}
} // namespace

float GainComputer::effectiveThresholdFor (const ParameterSnapshot& p) noexcept
{
    // A target above unity raises the threshold with it: six times at the largest target.
    return p.targetFactor > 1.0f ? p.thresholdValue * ((p.targetFactor - 1.0f) * 5.0f / 9.0f + 1.0f)
                                 : p.thresholdValue;
}

float GainComputer::levelDifferenceOf (float detectorPeak, float referencePeak, float transientEmphasis, bool transientActive) noexcept
{
    auto difference = std::abs (referencePeak - detectorPeak);

    if (! transientActive)
        difference *= 1.0f - transientDamping * transientEmphasis;

    return difference;
}

// The result equals 1 + scaleAmount * (ratio - 1): a ratio of 0.8 at scale 2 becomes 0.6. Above a
// target of 1 the ratio is inverted, so a detector quieter than the reference asks for a boost.
float GainComputer::scaledRatio (float detectorPeak, float referencePeak, float windowLevel, const ParameterSnapshot& p, bool auditionLatched) noexcept
{
    float ratio = 0.0f;

    if (auditionLatched)
        ratio = std::abs (detectorPeak / (windowLevel + divisionGuard));
    else if (p.targetFactor > 1.0f)
        ratio = std::abs (referencePeak / (detectorPeak + divisionGuard));
    else
        ratio = std::abs (detectorPeak / (referencePeak + divisionGuard));

    // "scale" scales the deviation from unity.
    return ratio - (p.scaleAmount - 1.0f) * (1.0f - ratio);
}

float GainComputer::thresholded (float target, float difference, float threshold, const ParameterSnapshot& p) noexcept
{
    if (difference > threshold && p.thresholdValue <= thresholdOff)
        return target;

    // Below the threshold the target is unity, eased in across the soft knee beneath it.
    const auto knee = p.softKneeValue;
    // With threshold 0.2 and knee 0.5 the knee starts at 0.1; a difference of 0.15 is halfway in,
    // so a target of 0.6 becomes 0.8.
    const auto kneeStart = threshold + knee * (0.0f - threshold);

    if (knee > tiny && difference > kneeStart && threshold > difference)
    {
        const auto depth = (difference - kneeStart) / (threshold - kneeStart);
        return (target - 1.0f) * depth + 1.0f;
    }

    return 1.0f;
}

float GainComputer::boundedByPreviousTarget (float target, float previousTarget) noexcept
{
    auto bounded = target;

    if (previousTarget != noPreviousTarget)
    {
        // After a target of 0.5 the next one stays within 0.0625 and 4.
        bounded = std::min (target, maximumTargetStep * previousTarget);

        if (target < previousTarget / maximumTargetStep)
            bounded = previousTarget / maximumTargetStep;
    }

    // A non-finite ratio must not become the bound for every later block.
    return std::isfinite (bounded) ? bounded : 1.0f;
}

GainComputer::Range GainComputer::rangeFor (const ParameterSnapshot& p) noexcept
{
    // A gainFloor of 0 still leaves 1.0e-6, and a boostAmount of 0 puts the top at unity, so the
    // gain can only cut.
    return { p.gainFloor * 0.999999f + 1.0e-6f, p.boostAmount * maximumBoostSpan + 1.0f };
}

float GainComputer::approach (Channel& ch, float target, float boundedTarget, const ParameterSnapshot& p) noexcept
{
    const auto state = ch.gainState;

    // From 0.8 toward 0.6 is attack; from 2 toward 1.5 is release. A state of exactly 1 counts as
    // release whichever way it moves. The coefficient weighs the old gain, so a smaller one moves
    // faster.
    if (p.modeDual)
    {
        // Attack moves away from unity; release returns, faster from a boost.
        const auto attack = (target < state && state < 1.0f) || (state < target && 1.0f < state);
        ch.attackActive = attack;
        const auto coef = attack ? p.attackCoeff : (state > 1.0f ? boostReleaseSpeedUp * p.releaseCoeff : p.releaseCoeff);
        return target * (1.0f - coef) + state * coef;
    }

    // The steps measure the distance to the target before the range bounds it.
    const auto delta = boundedTarget - state;
    // In the modes below, attack is any fall in gain, including the return from a boost. The
    // direction comes from the clamped target, unlike delta.
    const auto goingDown = state > target;
    ch.attackActive = goingDown;

    if (p.modeFraction)
    {
        const auto coef = goingDown ? p.attackCoeff : p.releaseCoeff;
        return target * (1.0f - coef) + state * coef;
    }

    if (p.modeConstant)
    {
        const auto step = goingDown ? constantStep (p.attackCoeff, mapping::attackCoeffAtOne)
                                    : constantStep (p.releaseCoeff, mapping::releaseCoeffAtOne);
        return stepToward (state, target, delta, step);
    }

    if (p.modeQuadratic)
    {
        // The release speed runs from 0.5 at a coefficient of 0.5 down to 0.1 at
        // releaseCoeffAtOne.
        const auto speed = goingDown ? 1.0f - p.attackCoeff
                                     : 1.0f - ((p.releaseCoeff - 0.5f) * quadraticReleaseSpan / (mapping::releaseCoeffAtOne - 0.5f) + quadraticReleaseAtZero);
        return quadraticStep (state, delta, speed);
    }

    // With no mode selected the gain holds, though attackActive has been updated.
    return state;
}

void GainComputer::computeGain (int channelIndex,
                                float detectorPeak,
                                float referencePeak,
                                float windowLevel,
                                const ParameterSnapshot& p,
                                bool auditionLatched,
                                bool transientActive) noexcept
{
    auto& ch = channels[static_cast<std::size_t> (channelIndex)];
    effectiveThreshold = effectiveThresholdFor (p);
    const auto difference = levelDifferenceOf (detectorPeak, referencePeak, p.transientEmphasis, transientActive);
    levelDifference[static_cast<std::size_t> (channelIndex)] = difference;

    // With either peak too quiet to judge the target is unity, and the previous one stays the bound.
    auto boundedTarget = 1.0f;

    // The negated test lets a NaN peak through; its difference is then NaN too, fails every
    // comparison in thresholded and yields unity there.
    if (! (std::abs (detectorPeak) < gateLevel || std::abs (referencePeak) < gateLevel))
    {
        const auto target = thresholded (scaledRatio (detectorPeak, referencePeak, windowLevel, p, auditionLatched), difference, effectiveThreshold, p);
        boundedTarget = boundedByPreviousTarget (target, ch.previousTarget);
        // Stored before the range clamp, so the next block's bound follows the target asked for,
        // not the boost and cut limits.
        ch.previousTarget = boundedTarget;
    }

    const auto range = rangeFor (p);
    ch.targetGain = range.clamp (boundedTarget);

    // Keeps the smoothed gain usable whatever reached it.
    const auto next = approach (ch, ch.targetGain, boundedTarget, p);
    // The second clamp is needed because a constant or quadratic step can pass the clamped target,
    // and because the range may have narrowed since the last block.
    ch.gainState = range.clamp (std::isfinite (next) ? next : 1.0f);
}

// The mean is taken before either gain changes, so both move toward the same point: 0.4 and 0.8 at
// amount 0.5 become 0.5 and 0.7.
void GainComputer::linkChannels (float stereoLinkAmount) noexcept
{
    const auto mean = (channels[0].gainState + channels[1].gainState) * 0.5f;

    for (auto& ch : channels)
        ch.gainState = ch.gainState + stereoLinkAmount * (mean - ch.gainState);
}
} // namespace tidewell
