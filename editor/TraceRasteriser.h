#pragma once

#include "editor/TraceColumn.h"
#include "editor/TraceColumnGroup.h"
#include "editor/TraceLine.h"
#include "editor/TracePicture.h"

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
    and two rows at once on machines whose registers hold twice as many lanes. */
class TraceRasteriser
{
public:
    /** The canvas: its size in device pixels, the device pixels per editor pixel, and the
        device pixel of the window at which the canvas starts. */
    void prepare (int canvasWidth, int canvasHeight, float pixelScale, juce::Point<int> canvasOrigin);

    /** Blends the picture's traces into rows [rowBegin, rowEnd) of an RGB canvas holding the
        screen's background; the result of each row is the same whichever rows are drawn. */
    void draw (const TracePicture& picture, juce::Image::BitmapData& canvas, int rowBegin, int rowEnd);

    /** Where the machine can, two rows of a group are worked out at once (the default); tests
        compare the pixels either way. */
    void workOutTwoRowsAtOnce (bool where) noexcept { twoRowsAtOnce = where && traceLanes::canDoTwoRows(); }

private:
    static constexpr size_t strokeCount = std::size (traces::lineLayers);

    /** The spans of one layer at every sample of its sampling, and how strongly it is laid. */
    struct Layer
    {
        const TraceSampling* sampling = nullptr;
        float alpha = 0.0f;
        std::vector<float> top, bottom;
    };

    /** Rows [from, to) of one column. */
    struct Run
    {
        int from = 0, to = 0;
    };

    void drawGroup (int firstColumn, juce::Image::BitmapData& canvas, int rowBegin, int rowEnd);
    void blendLines (juce::uint8* groupTop, int stride, int rowFrom, int rowTo) const noexcept;
#if TIDEWELL_TRACE_TWO_ROWS
    TIDEWELL_TRACE_TWO_ROWS_CODE void blendLinesTwoRowsAtOnce (juce::uint8* groupTop, int stride, int rowFrom, int rowTo) const noexcept;
#endif
    void drawFillBeyondLines (int column, juce::Image::BitmapData& canvas, int rowBegin, int rowEnd, int linesFirst, int linesEnd);
    void blendFillInsides (juce::Image::BitmapData& canvas) const;

    int width = 0, height = 0;
    float scale = 1.0f;
    juce::Point<int> origin;
    // The core is measured more finely than the glows and the fill: two samples across an
    // editor pixel do not smooth a near-vertical core, while a faint glow's edge needs no more.
    TraceSampling fine, coarse;
    TraceLine line;

    // The trace being drawn, kept between pictures so drawing allocates nothing.
    juce::PixelARGB colour; // opaque
    Layer fill; // alpha 0 without a fill
    std::array<Layer, strokeCount> strokes;
    traceLanes::FourPixelBlend fourPixels { juce::PixelARGB() };
    static_assert (strokeCount + 1 == traceColumn::Group::layerCount);
    traceColumn::Group group; // the fill and each stroke in four neighbouring columns
    bool twoRowsAtOnce = traceLanes::canDoTwoRows();
    traceColumn::Spans fillSpans; // the fill in one column, for its rows beyond the lines
    std::vector<std::array<Run, 2>> fillInsides; // each column's rows inside the fill, above and below the lines
};
} // namespace tidewell
