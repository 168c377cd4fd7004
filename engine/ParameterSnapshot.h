#pragma once

#include "engine/EngineParameters.h"

namespace tidewell
{
/** Each host value mapped to the unit the engine uses, taken once per processed block. The
    initial values are those seen before the first block (only the input gain reads them). */
struct ParameterSnapshot
{
    float mixAmount = 1.0f;
    float lagAmount = 0.5f;
    float scaleAmount = 1.0f;
    float targetFactor = 0.5f; // linear, 0.1..10
    float lowPassValue = 1.0f; // sets the high-pass cutoff
    float highPassValue = 0.0f; // sets the low-pass cutoff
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
    bool useBpm = true;

    bool modeFraction = false;
    bool modeConstant = false;
    bool modeDual = false;
    bool modeQuadratic = false;
    bool deltaListen = false;
    bool auditionListen = false;

    /** The block's values as the host gave them, for a stage that maps a value itself. */
    EngineParameters plain;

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
