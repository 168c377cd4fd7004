#pragma once

/** Parameter IDs: the keys of the saved state, of host automation and of the editor's attachments. */
namespace tidewell::ParamIDs
{
inline constexpr const char* lag = "lag";
inline constexpr const char* scale = "scale";
inline constexpr const char* level = "level";
inline constexpr const char* mix = "mix";
inline constexpr const char* lowPass = "lowPass";
inline constexpr const char* highPass = "highPass";
inline constexpr const char* output = "output";
inline constexpr const char* input = "input";
inline constexpr const char* attack = "attack";
inline constexpr const char* release = "release";
inline constexpr const char* dePumpRelease = "dePumpRelease";
inline constexpr const char* envelopeLag = "envelopeLag";
inline constexpr const char* stereoLink = "stereoLink";
inline constexpr const char* maxGain = "maxGain";
inline constexpr const char* minGain = "minGain";
inline constexpr const char* depump = "depump";
inline constexpr const char* threshold = "threshold";
inline constexpr const char* nullToggle = "nullToggleID";
inline constexpr const char* showInputToggle = "showInputToggleID";
inline constexpr const char* showOutputToggle = "showOutputToggleID";
inline constexpr const char* showDeltaToggle = "showDeltaToggleID";
inline constexpr const char* showAppliedGainToggle = "showAppliedGainToggleID";
inline constexpr const char* showTargetToggle = "showTargetToggleID";
inline constexpr const char* showThresholdToggle = "showThresholdToggleID";
inline constexpr const char* transientToggle = "transientToggleID";
inline constexpr const char* fractionRadio = "fractionRadioID";
inline constexpr const char* constantRadio = "constantRadioID";
inline constexpr const char* dualRadio = "dualRadioID";
inline constexpr const char* quadraticRadio = "quadraticRadioID";
inline constexpr const char* bypassToggle = "bypassToggleID";
inline constexpr const char* useBpmToggle = "useBPMToggleID";
inline constexpr const char* auditionDetectionToggle = "auditionDetectionToggleID";
inline constexpr const char* softKnee = "softKnee";
inline constexpr const char* transEmph = "transEmph";
inline constexpr const char* transThresh = "transThresh";
inline constexpr const char* threshRes = "threshRes";
inline constexpr const char* swellStartPoint = "swellStartPoint";
inline constexpr const char* swellStrength = "swellStrength";
} // namespace tidewell::ParamIDs
