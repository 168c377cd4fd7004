#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstddef>

/** The whole look of the trace screen: every colour, line width and alpha it is drawn with, how
    finely each layer is measured, where the fills end and the order the traces are painted in. */
namespace tidewell::traces
{
namespace colours
{
inline const juce::Colour input { 0xffffb6c1 };
inline const juce::Colour output { 0xff90ee90 };
inline const juce::Colour gain { 0xff7dc4e0 };
inline const juce::Colour detector { 0xffe0ffff };
inline const juce::Colour difference { 0xffff8c00 };
inline const juce::Colour threshold { 0xffc0c0c0 };
inline const juce::Colour transient { 0xffffb6c1 };
inline const juce::Colour delta { 0xff1ec8b0 };
inline const juce::Colour grid { 0xffffffff };
} // namespace colours

/** One of the strokes a trace line is drawn with: a glow is a wide faint stroke under the line. */
struct LineLayer
{
    float width; // editor pixels
    float alpha;
    int samplesPerPixel; // how many places across an editor pixel its edges are measured at, at least
};

/** Every line is drawn three times, widest first: two glows, then the core. The core is measured
    more finely than the glows: two samples across an editor pixel do not smooth a near-vertical
    core, while a faint glow's edge needs no more. */
inline constexpr LineLayer lineLayers[] = { { 9.0f, 0.08f, 2 }, { 4.5f, 0.18f, 2 }, { 1.5f, 0.92f, 4 } };
inline constexpr std::size_t widestLineLayer = 0; // its reach holds every stroke of its line, as they share one centre
static_assert (lineLayers[0].width >= lineLayers[1].width && lineLayers[1].width >= lineLayers[2].width);

inline constexpr int fillSamplesPerPixel = 2; // as finely as the glows: a fill's edge runs under the line's
inline constexpr float levelFillAlpha = 0.2f; // under the input and output lines, down to the bottom edge
inline constexpr float deltaFillAlpha = 0.28f; // between the delta line and the centre line
inline constexpr float gridAlpha = 0.07f; // white, one pixel high

/** The traces the screen shows. */
enum class Trace : std::size_t
{
    delta,
    input,
    appliedGain,
    detector,
    difference,
    threshold,
    output,
    transient
};

inline constexpr std::size_t traceCount = 8;

/** Where a trace's fill ends. */
enum class FillBase
{
    none, // a line alone
    bottomEdge,
    centreLine
};

/** How a trace is painted: its colour and its fill. */
struct TraceStyle
{
    Trace trace;
    juce::Colour colour;
    float fillAlpha = 0.0f; // of the colour's own alpha; 0 for a line alone
    FillBase fillBase = FillBase::none;
};

/** Every trace in the order they are painted: later traces lie over earlier ones. */
inline const TraceStyle paintOrder[] = {
    { Trace::delta, colours::delta, deltaFillAlpha, FillBase::centreLine },
    { Trace::input, colours::input, levelFillAlpha, FillBase::bottomEdge },
    { Trace::appliedGain, colours::gain },
    { Trace::detector, colours::detector },
    { Trace::difference, colours::difference },
    { Trace::threshold, colours::threshold },
    { Trace::output, colours::output, levelFillAlpha, FillBase::bottomEdge },
    { Trace::transient, colours::transient },
};
static_assert (std::size (paintOrder) == traceCount);
} // namespace tidewell::traces
