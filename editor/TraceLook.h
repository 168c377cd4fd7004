#pragma once

#include <juce_graphics/juce_graphics.h>

/** The whole look of the trace screen: every colour, line width and alpha it is drawn with. */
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
};

/** Every line is drawn three times, widest first: two glows, then the core. */
inline constexpr LineLayer lineLayers[] = { { 9.0f, 0.08f }, { 4.5f, 0.18f }, { 1.5f, 0.92f } };

inline constexpr float levelFillAlpha = 0.2f; // under the input and output lines, down to the bottom edge
inline constexpr float deltaFillAlpha = 0.28f; // between the delta line and the centre line
inline constexpr float gridAlpha = 0.07f; // white, one pixel high
} // namespace tidewell::traces
