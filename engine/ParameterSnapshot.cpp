/*
 * Turns a set of host values into the engine's units. refresh copies each value into the snapshot,
 * sending four knobs through the mapping functions, inverting two into floors and passing the rest
 * on unchanged. The mapping functions keep no state, so a result depends on its argument alone.
 */
#include "engine/ParameterSnapshot.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>

namespace tidewell
{
namespace mapping
{
float targetFactorFor (float level) noexcept
{
    // Two straight segments meeting at unity: 0.1 at 0, 1 at 0.5, 10 at 1.
    if (level < 0.5f)
        return level * 0.9f * 2.0f + 0.1f;

    return (level - 0.5f) * 9.0f * 2.0f + 1.0f;
}

float attackCoeffFor (float attack) noexcept
{
    // Linear, and below 1 for any knob in 0..1: 0.33 gives 0.48 * 0.33 + 0.5 = 0.658.
    return (attackCoeffAtOne - attackCoeffAtZero) * attack + attackCoeffAtZero;
}

float releaseCoeffFor (float release) noexcept
{
    return (releaseCoeffAtOne - releaseCoeffAtZero) * release + releaseCoeffAtZero;
}

float transientMultiplierFor (float transThresh) noexcept
{
    // 0 gives 0.5, 0.5 gives 2.75 and 1 gives 5; the clamp acts only on values outside 0..1.
    return std::max (std::min (4.5f * transThresh + 0.5f, 5.0f), 0.5f);
}

float decibelKnobGain (float value) noexcept
{
    constexpr float rangeDb = 20.0f;
    // 0.5 is unity, and 0.75 gives +10 dB, a factor of about 3.16.
    return juce::Decibels::decibelsToGain ((2.0f * value - 1.0f) * rangeDb);
}
} // namespace mapping

void ParameterSnapshot::refresh (const EngineParameters& p) noexcept
{
    lagAmount = p.lag;
    scaleAmount = p.scale;
    targetFactor = mapping::targetFactorFor (p.level);
    mixAmount = p.mix;
    lowPassValue = p.lowPass;
    highPassValue = p.highPass;
    // Both gain knobs stay at 0..1 here; decibelKnobGain is not applied.
    outputValue = p.output;
    inputValue = p.input;
    attackCoeff = mapping::attackCoeffFor (p.attack);
    releaseCoeff = mapping::releaseCoeffFor (p.release);
    stereoLinkAmount = p.stereoLink;
    // The knob counts reduction, the floor what remains: 0.25 gives 0.75, and 0 gives 1.
    gainFloor = 1.0f - p.minGain;
    boostAmount = p.maxGain;
    dePumpThreshold = p.depump;
    thresholdValue = p.threshold;
    envelopeLagAmount = p.envelopeLag;
    transientMultiplier = mapping::transientMultiplierFor (p.transThresh);
    transientEmphasis = p.transEmph;
    dePumpFloor = 1.0f - p.dePumpRelease;
    useBpm = p.useBpm;
    swellStrengthValue = p.swellStrength;
    softKneeValue = p.softKnee;
    thresholdResolution = p.threshRes;
    swellStartPoint = p.swellStartPoint;
    bypass = p.bypass;

    deltaListen = p.hearDelta;
    modeFraction = p.modeFraction;
    modeConstant = p.modeConstant;
    modeDual = p.modeDual;
    modeQuadratic = p.modeQuadratic;
    auditionListen = p.auditionDetector;
}
} // namespace tidewell
