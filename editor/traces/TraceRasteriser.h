#pragma once

#include "editor/traces/TraceColumn.h"
#include "editor/traces/TraceColumnGroup.h"
#include "editor/traces/TraceKernels.h"
#include "editor/traces/TraceLine.h"
#include "editor/traces/TracePicture.h"

#include <array>
#include <vector>

namespace tidewell
{
/** Draws the traces of a TracePicture straight into the pixels of a canvas that holds the
    trace screen at the display's pixel density. Every trace is a function of x, so each of
    its layers (the fill, the two glows and the core of TraceLook.h) is one vertical span per
    sub-column; a pixel takes the mean share of it the spans of its sub-columns cover, so
    edges are antialiased both ways. A line's layers follow it like a round brush: where it
    turns, the glow rounds the corner.

    A trace's layers share its colour, so in each pixel they make one paint of that colour:
    a pixel is blended once for each trace that reaches it, in paint order. The lines are
    drawn four neighbouring columns at a time, a column to a lane of the machine's vectors,
    by the kernels this machine runs best (TraceKernels.h). */
class TraceRasteriser
{
public:
    /** The canvas: its size in device pixels, the device pixels per editor pixel, and the
        device pixel of the window at which the canvas starts. */
    void prepare (int canvasWidth, int canvasHeight, float pixelScale, juce::Point<int> canvasOrigin);

    /** Blends the picture's traces into rows [rowBegin, rowEnd) of an RGB canvas holding the
        screen's background; the result of each row is the same whichever rows are drawn. */
    void draw (const TracePicture& picture, juce::Image::BitmapData& canvas, int rowBegin, int rowEnd);

    /** Draws with these kernels rather than the machine's own choice; tests compare the pixels
        of every set the machine runs. */
    void useKernels (const traceKernels::Table& kernelsToUse) noexcept { kernels = &kernelsToUse; }

private:
    static constexpr size_t strokeCount = std::size (traces::lineLayers);

    /** The spans of one layer at every sample of its sampling, and how strongly it is laid. */
    struct Layer
    {
        TraceSampling sampling;
        float alpha = 0.0f;
        std::vector<float> top, bottom;
    };

    /** Rows [from, to) of one column. */
    struct Run
    {
        int from = 0, to = 0;
    };

    void drawGroup (int firstColumn, juce::Image::BitmapData& canvas, int rowBegin, int rowEnd);
    void drawFillBeyondLines (int column, juce::Image::BitmapData& canvas, int rowBegin, int rowEnd, int linesFirst, int linesEnd);
    void blendFillInsides (juce::Image::BitmapData& canvas) const;

    int width = 0, height = 0;
    float scale = 1.0f;
    juce::Point<int> origin;
    TraceLine line;

    // The trace being drawn, kept between pictures so drawing allocates nothing.
    juce::PixelARGB colour; // opaque
    Layer fill; // alpha 0 without a fill
    std::array<Layer, strokeCount> strokes;
    traceLanes::FourPixelColour fourPixels;
    static_assert (strokeCount + 1 == traceColumn::Group::layerCount);
    traceColumn::Group group; // the fill and each stroke in four neighbouring columns
    const traceKernels::Table* kernels = &traceKernels::kernelsForThisMachine();
    traceColumn::Spans fillSpans; // the fill in one column, for its rows beyond the lines
    std::vector<std::array<Run, 2>> fillInsides; // each column's rows inside the fill, above and below the lines
};
} // namespace tidewell
