/*
 * Turns the two peaks of a channel into a smoothed gain, block by block. computeGain forms a
 * ratio, pulls it to unity when the peaks differ too little, bounds it against the previous target
 * and the cut and boost range, then moves gainState toward it by the rule of the active mode.
 * gainState and previousTarget carry over, so blocks must come in order. linkChannels needs both
 * channels computed first.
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

// Linear from coefficient to step: 0.5 gives 0.3 per block and coeffAtOne gives 0.01.
float constantStep (float coeff, float coeffAtOne) noexcept
{
    return (coeff - 0.5f) * constantStepSpan / (coeffAtOne - 0.5f) + constantStepAtZero;
}

// delta is measured to the target before the cut and boost range, so a step can pass the bounded
// target; the limits at the end of computeGain bring it back.
float stepToward (float state, float target, float delta, float step) noexcept
{
    if (step >= std::abs (delta))
        return target;

    return delta > 0.0f ? state + step : state - step;
}

float quadraticStep (float state, float delta, float speed) noexcept
{
    // At speed 0.4 a distance of 0.5 moves by 0.1. A distance of 4 would give 6.4, so the cap at
    // the distance itself prevents overshoot.
    const auto step = std::min (std::abs (speed * delta * delta), std::abs (delta));
    return delta > 0.0f ? state + step : state - step;
}
} // namespace

void GainComputer::computeGain (int channelIndex,
                                float a,
                                float b,
                                float windowLevel,
                                const ParameterSnapshot& p,
                                bool auditionLatched,
                                bool transientActive) noexcept
{
    auto& ch = channels[static_cast<std::size_t> (channelIndex)];
    ch.targetGain = 1.0f;

    // A target above unity raises the threshold with it: six times at the largest target.
    effectiveThreshold = p.targetFactor > 1.0f ? p.thresholdValue * ((p.targetFactor - 1.0f) * 5.0f / 9.0f + 1.0f)
                                               : p.thresholdValue;

    auto diff = std::abs (b - a);

    // Outside a transient the difference shrinks, at full emphasis from 0.5 to 0.05, so steady
    // material needs a far larger one to pass the threshold.
    if (! transientActive)
        diff *= 1.0f - transientDamping * p.transientEmphasis;

    levelDifference[static_cast<std::size_t> (channelIndex)] = diff;

    float h = 1.0f;

    // h stays at unity here and the gain returns there in the active mode, while previousTarget
    // keeps the last judged value.
    if (std::abs (a) < gateLevel || std::abs (b) < gateLevel)
    {
        ch.attackActive = false;
    }
    else
    {
        float m = 0.0f;

        if (auditionLatched)
            m = std::abs (a / (windowLevel + divisionGuard));
        else if (p.targetFactor > 1.0f)
            m = std::abs (b / (a + divisionGuard));
        else
            m = std::abs (a / (b + divisionGuard));

        // "scale" scales the deviation from unity.
        auto target = m - (p.scaleAmount - 1.0f) * (1.0f - m);

        const auto threshold = effectiveThreshold;
        const auto knee = p.softKneeValue;

        if (! (diff > threshold && p.thresholdValue <= thresholdOff))
        {
            // The knee ends at the threshold. With threshold 0.2 and knee 0.5 it starts at 0.1; a
            // difference of 0.15 gives k = 0.5, so a target of 0.6 becomes 0.8.
            const auto kneeStart = threshold + knee * (0.0f - threshold);

            if (knee > tiny && diff > kneeStart && threshold > diff)
            {
                const auto k = (diff - kneeStart) / (threshold - kneeStart);
                target = (target - 1.0f) * k + 1.0f;
            }
            else
            {
                target = 1.0f;
                ch.attackActive = false;
            }
        }

        ch.targetGain = target;

        // The marker must not act as a bound: 99 would lift the first target to at least 99 / 8 =
        // 12.375.
        if (ch.previousTarget == noPreviousTarget)
        {
            h = target;
        }
        else
        {
            h = std::min (target, maximumTargetStep * ch.previousTarget);

            if (target < ch.previousTarget / maximumTargetStep)
                h = ch.previousTarget / maximumTargetStep;
        }

        // A non-finite ratio must not become the bound for every later block.
        if (! std::isfinite (h))
            h = 1.0f;

        ch.targetGain = h;
        // Stored before the cut and boost range, so the next bound follows the ratio and not the
        // limited gain.
        ch.previousTarget = h;
    }

    const auto lo = p.gainFloor * 0.999999f + 1.0e-6f;
    const auto hi = p.boostAmount * maximumBoostSpan + 1.0f;
    const auto t = h < lo ? lo : std::min (h, hi);
    ch.targetGain = t;

    const auto s = ch.gainState;
    auto next = s;

    if (p.modeDual)
    {
        // Attack moves away from unity; release returns, faster from a boost.
        const auto attack = (t < s && s < 1.0f) || (s < t && 1.0f < s);
        ch.attackActive = attack;
        // A larger coefficient is slower: with 0.9, a gain of 0.8 heading for 0.4 reaches 0.76.
        const auto coef = attack ? p.attackCoeff : (s > 1.0f ? boostReleaseSpeedUp * p.releaseCoeff : p.releaseCoeff);
        next = t * (1.0f - coef) + s * coef;
    }
    else
    {
        const auto delta = h - s;
        const auto goingDown = s > t;
        ch.attackActive = goingDown;

        if (p.modeFraction)
        {
            const auto coef = goingDown ? p.attackCoeff : p.releaseCoeff;
            next = t * (1.0f - coef) + s * coef;
        }
        else if (p.modeConstant)
        {
            const auto step = goingDown ? constantStep (p.attackCoeff, mapping::attackCoeffAtOne)
                                        : constantStep (p.releaseCoeff, mapping::releaseCoeffAtOne);
            next = stepToward (s, t, delta, step);
        }
        else if (p.modeQuadratic)
        {
            // Release coefficients from 0.5 to releaseCoeffAtOne give speeds from 0.5 down to 0.1.
            const auto speed = goingDown ? 1.0f - p.attackCoeff
                                         : 1.0f - ((p.releaseCoeff - 0.5f) * quadraticReleaseSpan / (mapping::releaseCoeffAtOne - 0.5f) + quadraticReleaseAtZero);
            next = quadraticStep (s, delta, speed);
        }
    }

    // Keeps the smoothed gain usable whatever reached it.
    if (! std::isfinite (next))
        next = 1.0f;

    ch.gainState = next < lo ? lo : std::min (next, hi);
}

void GainComputer::linkChannels (float stereoLinkAmount) noexcept
{
    // Taken before the loop changes either channel. Gains 0.5 and 1.0 at amount 0.5 become 0.625
    // and 0.875.
    const auto mean = (channels[0].gainState + channels[1].gainState) * 0.5f;

    for (auto& ch : channels)
        ch.gainState = ch.gainState + stereoLinkAmount * (mean - ch.gainState);
}
} // namespace tidewell
