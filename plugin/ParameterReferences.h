#pragma once

#include "engine/EngineParameters.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace tidewell
{
/** The engine's parameters as the tree holds them: each value's atomic looked up by ID once,
    then read with a plain atomic load per block. */
class ParameterReferences
{
public:
    explicit ParameterReferences (juce::AudioProcessorValueTreeState& parameters);

    /** One atomic load per parameter; toggles are on when their value is not ±0. */
    EngineParameters load() const noexcept;

private:
    const std::atomic<float>& lag;
    const std::atomic<float>& scale;
    const std::atomic<float>& level;
    const std::atomic<float>& mix;
    const std::atomic<float>& lowPass;
    const std::atomic<float>& highPass;
    const std::atomic<float>& output;
    const std::atomic<float>& input;
    const std::atomic<float>& attack;
    const std::atomic<float>& release;
    const std::atomic<float>& dePumpRelease;
    const std::atomic<float>& envelopeLag;
    const std::atomic<float>& stereoLink;
    const std::atomic<float>& maxGain;
    const std::atomic<float>& minGain;
    const std::atomic<float>& depump;
    const std::atomic<float>& threshold;
    const std::atomic<float>& softKnee;
    const std::atomic<float>& transEmph;
    const std::atomic<float>& transThresh;
    const std::atomic<float>& threshRes;
    const std::atomic<float>& swellStartPoint;
    const std::atomic<float>& swellStrength;
    const std::atomic<float>& nullToggle;
    const std::atomic<float>& fractionRadio;
    const std::atomic<float>& constantRadio;
    const std::atomic<float>& dualRadio;
    const std::atomic<float>& quadraticRadio;
    const std::atomic<float>& bypassToggle;
    const std::atomic<float>& useBpmToggle;
    const std::atomic<float>& auditionDetectionToggle;
};
} // namespace tidewell
