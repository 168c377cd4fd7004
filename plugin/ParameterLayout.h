#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace tidewell
{
/** The host parameters, one per row of the parameter table (engine/ParameterTable.h), in its
    order. Knobs are plain 0..1 values (the engine maps them to units); toggles and the four
    gain-approach modes are booleans. */
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

/** The tree type of the parameter state, and the root tag of the saved XML. */
inline constexpr const char* parameterStateType = "PARAMETERS";
} // namespace tidewell
