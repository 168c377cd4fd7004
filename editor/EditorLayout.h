/*
 * Compile-time tables place the editor's controls, lamps and panels and tie each knob and toggle
 * to a parameter by its ID string. A table row stores a top-left corner and a size class, and
 * bounds() turns them into a rectangle. Separate lists give the orders for stacking and attaching;
 * they name rows by parameter ID, so rows can move within a table without touching them, and
 * indexOf() leads from an ID back to its row. The static assertions at the end check the tables
 * against the engine's parameter table and each list against its own table, so a forgotten entry
 * stops the build.
 */
#pragma once

#include "engine/ParameterTable.h"
#include "plugin/ParameterIDs.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <string_view>

/** The editor's fixed layout, in editor pixels of the 768 x 768 window, and the controls'
    parameters and tooltips. The build writes it as JSON for the asset generator
    (tools/editor_layout), which prints every caption, knob body and toggle well under these
    positions: after moving a control, re-make the assets. */
namespace tidewell::layout
{
// Plain integers, so that every position can be a compile-time constant; code that paints or
// places components converts with toRectangle(). Right and bottom edges are exclusive: the trace
// screen at 75, 200 with size 618 x 386 ends before x 693 and y 586.
struct Bounds
{
    int x, y, width, height;

    juce::Rectangle<int> toRectangle() const noexcept { return { x, y, width, height }; }
};

// Side of the square window. All positions below are counted from its top-left corner, before any
// scaling.
inline constexpr int editorSize = 768;

// Decides the side length in KnobRow::bounds(), where anything that is not large counts as micro.
// A third size would need its own case there.
enum class KnobSize
{
    large, // 90 x 90, drawn by CustomLookAndFeel
    micro // 43 x 43, drawn by CustomLookAndFeelMicro
};

// Works for toggles as KnobSize does for knobs, but here the fallback in ToggleRow::bounds() is
// small.
enum class ToggleSize
{
    small, // 35 x 35
    large // 71 x 71
};

// These sides have to agree with the sizes noted at the enums. The artwork is printed to match
// them, so changing one also changes what the backplate has to show.
inline constexpr int largeKnobSize = 90;
inline constexpr int microKnobSize = 43;
inline constexpr int smallToggleSize = 35;
inline constexpr int largeToggleSize = 71;
// Buttons sharing a non-zero group number switch each other off when one is turned on. The four
// mode toggles use this one.
inline constexpr int modeRadioGroup = 1;
// JUCE reads group 0 as "in no group", so these toggles switch independently of each other.
inline constexpr int noRadioGroup = 0;

// The parameter ID identifies a row, since captions repeat: two knobs are captioned "Threshold",
// one for the main threshold and one for transients.
struct KnobRow
{
    const char* caption; // as printed on the backplate
    // Compared by its characters with the IDs in the order lists and the engine's parameter table,
    // and it must not be null.
    const char* parameterID;
    KnobSize size;
    // Top-left corner of the knob, not its centre. Changing the size class therefore makes the
    // knob grow or shrink to the right and downwards.
    int x, y;
    const char* tooltip; // empty: no tooltip

    // Derived on each call from corner and size class, so the two cannot disagree. The Mix knob at
    // 550, 104 is large and gives 550, 104, 90, 90; the Input knob at 23, 125 is micro and gives
    // 23, 125, 43, 43.
    Bounds bounds() const noexcept
    {
        const auto side = size == KnobSize::large ? largeKnobSize : microKnobSize;
        return { x, y, side, side };
    }
};

// Like KnobRow, with a radio group added. Captions such as "Input" and "Target" also occur among
// the knobs, so a caption alone does not tell which control is meant.
struct ToggleRow
{
    // Describes what is printed, which need not be text: one toggle has a pictogram instead of a
    // word.
    const char* caption;
    const char* parameterID;
    ToggleSize size;
    int x, y;
    // Either modeRadioGroup or noRadioGroup; the group only links toggles that carry the same
    // number.
    int radioGroup;
    const char* tooltip;

    // The Bypass toggle at 696, 16 is large and gives 696, 16, 71, 71, so it ends at x 767, one
    // pixel inside the window.
    Bounds bounds() const noexcept
    {
        const auto side = size == ToggleSize::large ? largeToggleSize : smallToggleSize;
        return { x, y, side, side };
    }
};

// clang-format off
inline constexpr auto knobs = std::to_array<KnobRow> ({
    { "Input",       ParamIDs::input,           KnobSize::micro, 23, 125, "Input trim before processing." },
    { "Stereo-Link", ParamIDs::stereoLink,      KnobSize::micro, 79, 125, "Stereo Link: 0 = dual mono, 1 = detect/apply from linked signal." },
    { "Max Reduce",  ParamIDs::minGain,         KnobSize::large, 135, 104, "Max Reduce: limit how much level can be reduced." },
    { "Max Boost",   ParamIDs::maxGain,         KnobSize::large, 240, 104, "Max Boost: limit how much level can be boosted." },
    { "Strength",    ParamIDs::scale,           KnobSize::large, 452, 104, "Strength: Reduces amount of cutting and boosting uniformly." },
    { "Mix",         ParamIDs::mix,             KnobSize::large, 550, 104, "Mix: blend between dry input and processed output." },
    { "Output",      ParamIDs::output,          KnobSize::large, 657, 104, "Output trim after processing." },
    // The knob captioned HPF binds "lowPass" and the one captioned LPF binds "highPass".
    { "HPF",         ParamIDs::lowPass,         KnobSize::micro, 15, 467, "Detector HPF: remove lows from the detector path." },
    { "LPF",         ParamIDs::highPass,        KnobSize::micro, 15, 525, "Detector LPF: remove highs from the detector path." },
    { "Target",      ParamIDs::level,           KnobSize::large, 135, 602, "Adjusts level of the target signal yielding more reduction the further away from the middle." },
    { "Threshold",   ParamIDs::threshold,       KnobSize::large, 240, 602, "Threshold: how much difference triggers gain action (with Knee)." },
    { "Attack",      ParamIDs::attack,          KnobSize::large, 344, 602, "Attack: how fast gain moves when increasing processing." },
    { "Rel",         ParamIDs::release,         KnobSize::large, 450, 602, "Release: how fast gain relaxes back toward unity." },
    { "DePump",      ParamIDs::depump,          KnobSize::large, 555, 602, "DePump: hold/release shaping to reduce pumping artifacts.  Likely to introduce some distortion.  Might sound nice!" },
    { "Knee",        ParamIDs::softKnee,        KnobSize::micro, 318, 676, "Knee: soften the transition around Threshold." },
    { "Delay",       ParamIDs::envelopeLag,     KnobSize::micro, 421, 676, "Env Lag: shift the AR envelope to the right to add preserve transient." },
    { "Amt",         ParamIDs::dePumpRelease,   KnobSize::micro, 627, 676, "" },
    { "Emphasis",    ParamIDs::transEmph,       KnobSize::micro, 22, 726, "Transient Emphasis: scale processing more on detected transients." },
    { "Threshold",   ParamIDs::transThresh,     KnobSize::micro, 125, 726, "Transient Threshold: raises/lowers the adaptive transient gate." },
    { "Resolution",  ParamIDs::threshRes,       KnobSize::micro, 264, 726, "Threshold Resolution: Sets how often the threshold window is closed." },
    { "Start Pt.",   ParamIDs::swellStartPoint, KnobSize::micro, 490, 726, "Swell Start Point: dictates at what point withing a quarter beat does the swell begin." },
    { "Amount",      ParamIDs::swellStrength,   KnobSize::micro, 542, 726, "Swell Strength: determines how much the swell returns to no gain applied at the end." },
});

// The number of rows is deduced from the list, and the toggle orders below take their length from
// it. A new row therefore also needs an entry in toggleStackingOrder, from which the attachment
// order is copied.
inline constexpr auto toggles = std::to_array<ToggleRow> ({
    { "Bypass",               ParamIDs::bypassToggle,            ToggleSize::large, 696, 16,  noRadioGroup,   "Bypass processing." },
    { "Null Test",            ParamIDs::nullToggle,              ToggleSize::large, 696, 645, noRadioGroup,   "Null Test: flip phase to audition only the change (difference signal)." },
    { "Fraction",             ParamIDs::fractionRadio,           ToggleSize::small, 20, 221,  modeRadioGroup, "Fraction mode: scale toward the target by a fraction of the difference." },
    { "Constant",             ParamIDs::constantRadio,           ToggleSize::small, 20, 272,  modeRadioGroup, "Constant mode: move by a fixed amount when above threshold." },
    { "Dual",                 ParamIDs::dualRadio,               ToggleSize::small, 20, 324,  modeRadioGroup, "Dual mode: separate behaviour above/below target." },
    { "Quadratic",            ParamIDs::quadraticRadio,          ToggleSize::small, 20, 377,  modeRadioGroup, "Quadratic: stronger movement the farther you are from target." },
    { "headphones pictogram", ParamIDs::auditionDetectionToggle, ToggleSize::small, 20, 583,  noRadioGroup,   "Hear applied HPF and LPF only." },
    { "Use BPM",              ParamIDs::useBpmToggle,            ToggleSize::small, 217, 728, noRadioGroup,   "Use BPM or Samples to set threshold window." },
    { "Input",                ParamIDs::showInputToggle,         ToggleSize::small, 714, 221, noRadioGroup,   "Show input RMS trace." },
    { "Output",               ParamIDs::showOutputToggle,        ToggleSize::small, 714, 272, noRadioGroup,   "Show output RMS trace." },
    { "\u0394",               ParamIDs::showDeltaToggle,         ToggleSize::small, 714, 325, noRadioGroup,   "Show gain-reduction fill (delta between input and output)." },
    { "Gain",                 ParamIDs::showAppliedGainToggle,   ToggleSize::small, 714, 377, noRadioGroup,   "Show applied gain envelope." },
    { "Target",               ParamIDs::showTargetToggle,        ToggleSize::small, 714, 429, noRadioGroup,   "Show detector/reference RMS trace." },
    { "Threshold",            ParamIDs::showThresholdToggle,     ToggleSize::small, 714, 480, noRadioGroup,   "Show target & threshold guides." },
    { "Transient",            ParamIDs::transientToggle,         ToggleSize::small, 714, 531, noRadioGroup,   "Show transient trace." },
});
// clang-format on

// The lamps sit over dark dots printed on the backplate; lit means visible.
inline constexpr Bounds attackLed { 420, 587, 43, 43 };
// Level with the attack lamp and the same size, 104 pixels to its right.
inline constexpr Bounds releaseLed { 524, 587, 43, 43 };
// Fits between the Emphasis knob, which ends at x 65, and the transient Threshold knob, which
// starts at x 125.
inline constexpr Bounds transientLed { 73, 722, 43, 43 };

// Spans the full width at the top. It shares y 16 to 34 with the Bypass toggle, so it matters
// which of the two lies in front.
inline constexpr Bounds updateBanner { 0, 0, 768, 35 };
// Ends exactly at the window's bottom edge: 750 + 18 = 768.
inline constexpr Bounds versionLabel { 350, 750, 150, 18 };
// Starts at y 716, exactly where the Null Test toggle ends (645 + 71).
inline constexpr Bounds settingsButton { 736, 716, 26, 26 };
// Its bottom edge, 492 + 250 = 742, is also that of the settings button, which lies inside this
// area. The panel also covers the DePump knob and the Null Test toggle, so it has to be in front
// of them to be usable.
inline constexpr Bounds settingsPanel { 504, 492, 260, 250 };

// The dark trace screen printed on the backplate; the traces are painted into it.
inline constexpr Bounds traceScreen { 75, 200, 618, 386 };

// The order the knobs are added as children (and so stacked), by parameter.
inline constexpr std::array<const char*, knobs.size()> knobStackingOrder {
    ParamIDs::input, ParamIDs::scale, ParamIDs::level, ParamIDs::mix, ParamIDs::lowPass, ParamIDs::highPass,
    ParamIDs::output, ParamIDs::stereoLink, ParamIDs::depump, ParamIDs::maxGain, ParamIDs::minGain,
    ParamIDs::attack, ParamIDs::release, ParamIDs::dePumpRelease, ParamIDs::envelopeLag, ParamIDs::threshold,
    ParamIDs::softKnee, ParamIDs::transEmph, ParamIDs::transThresh, ParamIDs::swellStartPoint,
    ParamIDs::swellStrength, ParamIDs::threshRes
};

// The order the toggles are set up and added as children.
inline constexpr std::array<const char*, toggles.size()> toggleStackingOrder {
    ParamIDs::nullToggle, ParamIDs::showInputToggle, ParamIDs::fractionRadio, ParamIDs::constantRadio,
    ParamIDs::dualRadio, ParamIDs::quadraticRadio, ParamIDs::bypassToggle, ParamIDs::transientToggle,
    ParamIDs::showOutputToggle, ParamIDs::auditionDetectionToggle, ParamIDs::showDeltaToggle,
    ParamIDs::showAppliedGainToggle, ParamIDs::showTargetToggle, ParamIDs::showThresholdToggle,
    ParamIDs::useBpmToggle
};

// Holds the same IDs as knobStackingOrder in another sequence: here threshold, attack and release
// come before minGain and maxGain. Changing one list does not change the other.
inline constexpr std::array<const char*, knobs.size()> sliderAttachmentOrder {
    ParamIDs::input, ParamIDs::scale, ParamIDs::level, ParamIDs::mix, ParamIDs::lowPass, ParamIDs::highPass,
    ParamIDs::output, ParamIDs::stereoLink, ParamIDs::depump, ParamIDs::threshold, ParamIDs::attack,
    ParamIDs::release, ParamIDs::dePumpRelease, ParamIDs::envelopeLag, ParamIDs::minGain, ParamIDs::maxGain,
    ParamIDs::softKnee, ParamIDs::transEmph, ParamIDs::transThresh, ParamIDs::swellStartPoint,
    ParamIDs::swellStrength, ParamIDs::threshRes
};

// The mode toggles are attached fraction, constant, dual, quadratic: a mode switched on by
// its attachment switches the group's earlier toggles off, and their attachments pass that
// on, so a state with several modes on opens with only the last of them on.
inline constexpr std::array<const char*, toggles.size()> buttonAttachmentOrder = toggleStackingOrder;

// Linear search by text, returning the first match: minGain is row 2 of knobs. An unknown ID gives
// -1, which a caller has to rule out before using the result as an index.
template <typename Rows>
constexpr int indexOf (const Rows& rows, std::string_view parameterID)
{
    for (int i = 0; i < static_cast<int> (rows.size()); ++i)
        if (std::string_view (rows[static_cast<size_t> (i)].parameterID) == parameterID)
            return i;

    return -1;
}

/** True when the order names each row of its table exactly once. */
template <typename Order, typename Rows>
constexpr bool namesEachRowOnce (const Order& order, const Rows& rows)
{
    // With equal lengths and distinct row IDs, finding each row once also means the order holds
    // nothing else, so unknown IDs need no test of their own.
    if (order.size() != rows.size())
        return false;

    for (const auto& row : rows)
    {
        int times = 0;

        // An order array with fewer initialisers than its length ends in null pointers. These are
        // skipped before the comparison, because a string_view must not be made from null.
        for (const auto* id : order)
            times += id != nullptr && std::string_view (id) == row.parameterID ? 1 : 0;

        // 0 means the row was forgotten, 2 or more that it is listed repeatedly.
        if (times != 1)
            return false;
    }

    return true;
}

/** True when every row binds a parameter of the given kind. */
template <typename Rows>
constexpr bool bindsParametersOfKind (const Rows& rows, ParameterKind kind)
{
    for (const auto& row : rows)
    {
        bool found = false;

        // ID and kind must match in the same parameter row, so a toggle's ID used in the knob
        // table is not accepted just because the ID exists.
        for (const auto& parameter : parameterRows)
            found = found || (std::string_view (parameter.id) == row.parameterID && parameter.kind == kind);

        if (! found)
            return false;
    }

    // Reached when no row failed, which is also the case for an empty table.
    return true;
}

// Evaluated while compiling, in every source that includes this header, so a misspelt or wrongly
// typed binding never gets as far as a missing parameter at run time.
static_assert (bindsParametersOfKind (knobs, ParameterKind::knob), "a knob row binds no knob parameter");
static_assert (bindsParametersOfKind (toggles, ParameterKind::toggle), "a toggle row binds no toggle parameter");
// If a knob row is added but not listed, the order array grows by a null entry, the new row is
// counted 0 times and the build stops here.
static_assert (namesEachRowOnce (knobStackingOrder, knobs), "the knob stacking order must name every knob once");
static_assert (namesEachRowOnce (toggleStackingOrder, toggles), "the toggle stacking order must name every toggle once");
// Checks only which IDs are present, not their sequence; a reordered list still compiles.
static_assert (namesEachRowOnce (sliderAttachmentOrder, knobs), "the slider attachment order must name every knob once");
// While the attachment order is a plain copy of toggleStackingOrder this holds whenever the check
// on that list does. It starts to matter once the two lists differ. The sequence of the mode
// toggles, explained at the list, is not checked.
static_assert (namesEachRowOnce (buttonAttachmentOrder, toggles), "the button attachment order must name every toggle once");
} // namespace tidewell::layout
