#pragma once

#include <array>

/** The plug-in's parameters, written once. The host parameters (plugin/ParameterLayout), their
    IDs (plugin/ParameterIDs.h), the processor's per-block reads (plugin/ParameterReferences) and
    the values the engine reads (EngineParameters) all follow from this table.

    Rows are in the host's index order: hosts and saved projects know a parameter by its ID and
    its position, so never reorder rows or insert one in the middle. Each row is one of
        KNOB (member, "ID", "Host name", default)
            a 0..1 value the engine reads as EngineParameters::member;
        SWITCH (member, idName, "ID", "Host name", default)
            an on/off value the engine reads as EngineParameters::member;
        DISPLAY (idName, "ID", "Host name", default)
            an on/off value only the editor reads.
    A knob's ID constant (ParamIDs::member) has its member's name; a switch's and a display
    toggle's is idName. */
// clang-format off
#define TIDEWELL_PARAMETERS(KNOB, SWITCH, DISPLAY) \
    KNOB    (lag,                                             "lag",                       "lag",                            0.45f) \
    KNOB    (scale,                                           "scale",                     "Scale",                          1.0f) \
    KNOB    (level,                                           "level",                     "Target",                         0.4f) \
    KNOB    (mix,                                             "mix",                       "Mix",                            1.0f) \
    KNOB    (lowPass,                                         "lowPass",                   "LowPass Filter",                 0.0f) \
    KNOB    (highPass,                                        "highPass",                  "HighPass Filter",                1.0f) \
    KNOB    (output,                                          "output",                    "Makeup Gain",                    0.5f) \
    KNOB    (input,                                           "input",                     "Input Gain",                     0.5f) \
    KNOB    (attack,                                          "attack",                    "Attack",                         0.33f) \
    KNOB    (release,                                         "release",                   "Release",                        0.66f) \
    KNOB    (dePumpRelease,                                   "dePumpRelease",             "Amount of DePump",               1.0f) \
    KNOB    (envelopeLag,                                     "envelopeLag",               "Envelope Lag",                   0.25f) \
    KNOB    (stereoLink,                                      "stereoLink",                "Stereo Link",                    1.0f) \
    KNOB    (maxGain,                                         "maxGain",                   "Max Gain Boost",                 0.1f) \
    KNOB    (minGain,                                         "minGain",                   "Max Gain Reduction",             1.0f) \
    KNOB    (depump,                                          "depump",                    "DePump Threshold",               0.0f) \
    KNOB    (threshold,                                       "threshold",                 "Threshold",                      0.5f) \
    SWITCH  (hearDelta,        nullToggle,                    "nullToggleID",              "Hear Delta",                     false) \
    DISPLAY (                  showInputToggle,               "showInputToggleID",         "Show Input",                     false) \
    DISPLAY (                  showOutputToggle,              "showOutputToggleID",        "Show Output",                    false) \
    DISPLAY (                  showDeltaToggle,               "showDeltaToggleID",         "Show Delta",                     true) \
    DISPLAY (                  showAppliedGainToggle,         "showAppliedGainToggleID",   "Show Gain",                      true) \
    DISPLAY (                  showTargetToggle,              "showTargetToggleID",        "Show Target",                    false) \
    DISPLAY (                  showThresholdToggle,           "showThresholdToggleID",     "Show Threshold",                 false) \
    DISPLAY (                  transientToggle,               "transientToggleID",         "Show Transient",                 false) \
    SWITCH  (modeFraction,     fractionRadio,                 "fractionRadioID",           "Fraction",                       true) \
    SWITCH  (modeConstant,     constantRadio,                 "constantRadioID",           "Constant",                       false) \
    SWITCH  (modeDual,         dualRadio,                     "dualRadioID",               "Dual",                           false) \
    SWITCH  (modeQuadratic,    quadraticRadio,                "quadraticRadioID",          "Quadratic",                      false) \
    SWITCH  (bypass,           bypassToggle,                  "bypassToggleID",            "Bypass",                         false) \
    SWITCH  (useBpm,           useBpmToggle,                  "useBPMToggleID",            "Use BPM",                        true) \
    SWITCH  (auditionDetector, auditionDetectionToggle,       "auditionDetectionToggleID", "Audition Detector",              false) \
    KNOB    (softKnee,                                        "softKnee",                  "Soft Knee",                      0.25f) \
    KNOB    (transEmph,                                       "transEmph",                 "Transient Emphasis",             0.35f) \
    KNOB    (transThresh,                                     "transThresh",               "Transient Threshold Multiplier", 0.5f) \
    KNOB    (threshRes,                                       "threshRes",                 "Threshold Resolution",           0.5f) \
    KNOB    (swellStartPoint,                                 "swellStartPoint",           "Swell Start Point",              0.5f) \
    KNOB    (swellStrength,                                   "swellStrength",             "Swell Strength",                 0.2f)
// clang-format on

namespace tidewell
{
/** Every knob runs over this range in the framework's default steps; the engine maps the
    plain value to its own units. */
inline constexpr float knobMinimum = 0.0f;
inline constexpr float knobMaximum = 1.0f;
inline constexpr float knobStep = 0.01f;

enum class ParameterKind
{
    knob, // knobMinimum..knobMaximum
    toggle // off (0) or on (1)
};

/** One row of the table as plain data, for code that loops over the parameters. */
struct ParameterRow
{
    const char* id;
    const char* hostName;
    ParameterKind kind;
    float defaultValue; // a toggle's is 0 or 1
};

/** Each row's position in the table (its host index), by ID constant name. */
namespace parameterIndex
{
#define TIDEWELL_KNOB_INDEX(member, id, name, value) member,
#define TIDEWELL_SWITCH_INDEX(member, idName, id, name, on) idName,
#define TIDEWELL_DISPLAY_INDEX(idName, id, name, on) idName,
enum : int
{
    TIDEWELL_PARAMETERS (TIDEWELL_KNOB_INDEX, TIDEWELL_SWITCH_INDEX, TIDEWELL_DISPLAY_INDEX) count
};
#undef TIDEWELL_KNOB_INDEX
#undef TIDEWELL_SWITCH_INDEX
#undef TIDEWELL_DISPLAY_INDEX
} // namespace parameterIndex

#define TIDEWELL_KNOB_ROW(member, id, name, value) ParameterRow { id, name, ParameterKind::knob, value },
#define TIDEWELL_SWITCH_ROW(member, idName, id, name, on) ParameterRow { id, name, ParameterKind::toggle, (on) ? 1.0f : 0.0f },
#define TIDEWELL_DISPLAY_ROW(idName, id, name, on) ParameterRow { id, name, ParameterKind::toggle, (on) ? 1.0f : 0.0f },
inline constexpr std::array<ParameterRow, parameterIndex::count> parameterRows {
    TIDEWELL_PARAMETERS (TIDEWELL_KNOB_ROW, TIDEWELL_SWITCH_ROW, TIDEWELL_DISPLAY_ROW)
};
#undef TIDEWELL_KNOB_ROW
#undef TIDEWELL_SWITCH_ROW
#undef TIDEWELL_DISPLAY_ROW
} // namespace tidewell
