#pragma once

#include "engine/EngineParameters.h"

namespace tidewell
{
/** Each host value mapped to the unit the engine uses, taken once per engine block: the one
    place the engine reads its parameters. The engine refreshes it before any stage reads it;
    the values below are a starting point for stages driven by hand. */
struct ParameterSnapshot
{
    float mixAmount = 1.0f;
    float lagAmount = 0.5f;
    float scaleAmount = 1.0f;
    float targetFactor = 0.5f; // linear, 0.1..10
    float lowPassValue = 1.0f; // the "lowPass" knob, 0..1: it sets the detector's high-pass cutoff (DetectorChain)
    float highPassValue = 0.0f; // the "highPass" knob, 0..1: it sets the detector's low-pass cutoff
    float outputValue = 0.5f;
    float inputValue = 0.5f;
    float dePumpThreshold = 0.0f;
    float thresholdValue = 0.0f;
    float softKneeValue = 1.0f;
    float dePumpFloor = 1.0f;
    float stereoLinkAmount = 1.0f;
    float attackCoeff = 0.66f; // one-pole coefficient per block
    float releaseCoeff = 0.33f;
    float envelopeLagAmount = 0.5f;
    float transientEmphasis = 1.0f;
    float swellStrengthValue = 0.99f;
    float gainFloor = 0.0f; // lowest gain as a linear factor
    float boostAmount = 1.0f;
    float transientMultiplier = 1.0f;
    float thresholdResolution = 0.5f; // 0..1: the windows' beat subdivision or length (DetectionWindows)
    float swellStartPoint = 0.5f; // 0..1: where in the beat the swell starts (GainApplication)
    bool useBpm = true;
    bool bypass = false;

    bool modeFraction = false;
    bool modeConstant = false;
    bool modeDual = false;
    bool modeQuadratic = false;
    bool deltaListen = false;
    bool auditionListen = false;

    void refresh (const EngineParameters& parameters) noexcept;
};

namespace mapping
{
inline constexpr float attackCoeffAtZero = 0.5f;
inline constexpr float attackCoeffAtOne = 0.98f;
inline constexpr float releaseCoeffAtZero = 0.5f;
inline constexpr float releaseCoeffAtOne = 0.99f;

float targetFactorFor (float level) noexcept;
float attackCoeffFor (float attack) noexcept;
float releaseCoeffFor (float release) noexcept;
float transientMultiplierFor (float transThresh) noexcept;

/** Input and makeup gain knobs: -20..+20 dB over 0..1, as a linear factor. */
float decibelKnobGain (float value) noexcept;
} // namespace mapping
} // namespace tidewell
