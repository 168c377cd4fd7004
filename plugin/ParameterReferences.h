#pragma once

#include "engine/EngineParameters.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

namespace tidewell
{
/** The engine's parameters as the tree holds them: each value's atomic looked up by ID once,
    then read with a plain atomic load per block. */
class ParameterReferences final : public ParameterSource
{
public:
    explicit ParameterReferences (juce::AudioProcessorValueTreeState& parameters);

    /** One atomic load per value the engine reads; switches are on when their value is not ±0. */
    EngineParameters load() const noexcept;
    EngineParameters read() const noexcept override { return load(); }

private:
    std::array<const std::atomic<float>*, parameterIndex::count> values {}; // by row of the parameter table
};
} // namespace tidewell
