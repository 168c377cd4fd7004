#pragma once

#include <array>

namespace tidewell::test
{
/** Whether the editor shows a control for a parameter. */
enum class EditorControl
{
    shown,
    none // a host parameter only: hosts and saved projects set it
};

/** The plug-in's parameter table as hosts see it, in creation (host index) order: the
    reference that the processor, the VST3 and the LV2 description and the editor's controls
    are checked against. Knobs run from 0 to 1; toggles are off (0) or on (1). */
struct ReferenceParameter
{
    const char* id;
    const char* name;
    bool isToggle;
    float defaultValue;
    EditorControl control = EditorControl::shown;
};

inline constexpr auto referenceParameters = std::to_array<ReferenceParameter> ({
    { "lag", "lag", false, 0.45f, EditorControl::none },
    { "scale", "Scale", false, 1.0f },
    { "level", "Target", false, 0.4f },
    { "mix", "Mix", false, 1.0f },
    { "lowPass", "LowPass Filter", false, 0.0f },
    { "highPass", "HighPass Filter", false, 1.0f },
    { "output", "Makeup Gain", false, 0.5f },
    { "input", "Input Gain", false, 0.5f },
    { "attack", "Attack", false, 0.33f },
    { "release", "Release", false, 0.66f },
    { "dePumpRelease", "Amount of DePump", false, 1.0f },
    { "envelopeLag", "Envelope Lag", false, 0.25f },
    { "stereoLink", "Stereo Link", false, 1.0f },
    { "maxGain", "Max Gain Boost", false, 0.1f },
    { "minGain", "Max Gain Reduction", false, 1.0f },
    { "depump", "DePump Threshold", false, 0.0f },
    { "threshold", "Threshold", false, 0.5f },
    { "nullToggleID", "Hear Delta", true, 0.0f },
    { "showInputToggleID", "Show Input", true, 0.0f },
    { "showOutputToggleID", "Show Output", true, 0.0f },
    { "showDeltaToggleID", "Show Delta", true, 1.0f },
    { "showAppliedGainToggleID", "Show Gain", true, 1.0f },
    { "showTargetToggleID", "Show Target", true, 0.0f },
    { "showThresholdToggleID", "Show Threshold", true, 0.0f },
    { "transientToggleID", "Show Transient", true, 0.0f },
    { "fractionRadioID", "Fraction", true, 1.0f },
    { "constantRadioID", "Constant", true, 0.0f },
    { "dualRadioID", "Dual", true, 0.0f },
    { "quadraticRadioID", "Quadratic", true, 0.0f },
    { "bypassToggleID", "Bypass", true, 0.0f },
    { "useBPMToggleID", "Use BPM", true, 1.0f },
    { "auditionDetectionToggleID", "Audition Detector", true, 0.0f },
    { "softKnee", "Soft Knee", false, 0.25f },
    { "transEmph", "Transient Emphasis", false, 0.35f },
    { "transThresh", "Transient Threshold Multiplier", false, 0.5f },
    { "threshRes", "Threshold Resolution", false, 0.5f },
    { "swellStartPoint", "Swell Start Point", false, 0.5f },
    { "swellStrength", "Swell Strength", false, 0.2f },
});

/** How many knobs (or toggles) the editor shows: one for each parameter of that kind with a control. */
constexpr int editorControlsOfKind (bool toggles)
{
    int count = 0;

    for (const auto& parameter : referenceParameters)
        count += parameter.control == EditorControl::shown && parameter.isToggle == toggles ? 1 : 0;

    return count;
}

inline constexpr int editorKnobCount = editorControlsOfKind (false);
inline constexpr int editorToggleCount = editorControlsOfKind (true);
inline constexpr int editorControlCount = editorKnobCount + editorToggleCount;
} // namespace tidewell::test
