// The trace screen's lines and fills, blended straight into the canvas: the lines four columns at
// a time (and two rows at once where the machine can), the fills' insides in runs of neighbouring
// columns.
#include "editor/TraceRasteriser.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tidewell
{
namespace
{
// The widest stroke: its rows hold every stroke of its trace, as they share one centre.
constexpr size_t widestStroke = 0;
constexpr size_t coreStroke = std::size (traces::lineLayers) - 1; // the narrowest, drawn last
static_assert (traces::lineLayers[0].width >= traces::lineLayers[1].width && traces::lineLayers[1].width >= traces::lineLayers[2].width);

/** An opaque colour blended at some alpha, in 8-bit fixed point: the same arithmetic for a
    lone pixel and for a run, so a pixel's result never depends on how it was reached. It
    rounds down, as the framework's own blending does, so a faint glow is not a level brighter
    than the framework would paint it. */
struct Blend
{
    juce::uint32 keep, red, green, blue;

    Blend (juce::PixelARGB colour, float alpha)
    {
        const auto take = static_cast<juce::uint32> (alpha * 256.0f + 0.5f);
        keep = 256 - take;
        red = colour.getRed() * take;
        green = colour.getGreen() * take;
        blue = colour.getBlue() * take;
    }

    void into (juce::uint8* pixel, int lineStride, int rows) const noexcept
    {
        // Copies, so the compiler need not reload them after every byte it stores.
        const auto k = keep, r = red, g = green, b = blue;

        for (int i = 0; i < rows; ++i, pixel += lineStride)
        {
            pixel[juce::PixelRGB::indexR] = static_cast<juce::uint8> ((pixel[juce::PixelRGB::indexR] * k + r) >> 8);
            pixel[juce::PixelRGB::indexG] = static_cast<juce::uint8> ((pixel[juce::PixelRGB::indexG] * k + g) >> 8);
            pixel[juce::PixelRGB::indexB] = static_cast<juce::uint8> ((pixel[juce::PixelRGB::indexB] * k + b) >> 8);
        }
    }
};
} // namespace

juce::Range<int> TracePicture::rowsCovered() const noexcept
{
    if (count == 0)
        return {};

    const auto reach = traces::lineLayers[widestStroke].width * 0.5f;
    auto top = traces::bottom;
    auto bottom = traces::top;

    for (size_t i = 0; i < static_cast<size_t> (count); ++i)
    {
        const auto& trace = traces[i];
        const auto [highest, lowest] = std::minmax_element (trace.y.begin(), trace.y.end());
        top = std::min (top, *highest - reach);
        bottom = std::max (bottom, *lowest + reach);

        if (trace.fillAlpha > 0.0f)
        {
            top = std::min (top, trace.fillBaseY);
            bottom = std::max (bottom, trace.fillBaseY);
        }
    }

    // One pixel more each way for the antialiased ends and the rounding to device pixels.
    const auto first = static_cast<int> (std::floor (std::clamp (top, traces::top, traces::bottom))) - 1;
    const auto end = static_cast<int> (std::ceil (std::clamp (bottom, traces::top, traces::bottom))) + 1;
    const auto screenTop = static_cast<int> (traces::top);
    const auto screenBottom = static_cast<int> (traces::bottom);
    return { std::clamp (first, screenTop, screenBottom), std::clamp (end, screenTop, screenBottom) };
}

void TraceRasteriser::prepare (int canvasWidth, int canvasHeight, float pixelScale, juce::Point<int> canvasOrigin)
{
    width = canvasWidth;
    height = canvasHeight;
    scale = pixelScale;
    origin = canvasOrigin;

    const auto firstX = traces::xForEntry (0) * scale - static_cast<float> (origin.x);
    const auto step = traces::entryStep (scale);
    fine.prepare (width, scale, 4, firstX, step);
    coarse.prepare (width, scale, 2, firstX, step);
    fillInsides.resize (static_cast<size_t> (width));

    const auto measureOn = [] (Layer& layer, const TraceSampling& sampling) {
        layer.sampling = &sampling;
        layer.top.resize (static_cast<size_t> (sampling.sampleCount()));
        layer.bottom.resize (static_cast<size_t> (sampling.sampleCount()));
    };

    measureOn (fill, coarse);

    for (size_t i = 0; i < strokeCount; ++i)
    {
        strokes[i].alpha = traces::lineLayers[i].alpha;
        measureOn (strokes[i], i == coreStroke ? fine : coarse);
    }
}

void TraceRasteriser::draw (const TracePicture& picture, juce::Image::BitmapData& canvas, int rowBegin, int rowEnd)
{
    jassert (canvas.pixelFormat == juce::Image::RGB && canvas.width == width && canvas.height == height);
    rowBegin = std::max (rowBegin, 0);
    rowEnd = std::min (rowEnd, height);

    if (rowBegin >= rowEnd)
        return;

    for (size_t t = 0; t < static_cast<size_t> (picture.count); ++t)
    {
        const auto& shown = picture.traces[t];
        colour = shown.colour.withAlpha (1.0f).getPixelARGB();
        fill.alpha = shown.fillAlpha * shown.colour.getFloatAlpha();
        line.set (shown.y, scale, static_cast<float> (origin.y));

        if (fill.alpha > 0.0f)
            line.sampleFill (*fill.sampling, shown.fillBaseY * scale - static_cast<float> (origin.y), fill.top.data(), fill.bottom.data());

        for (size_t i = 0; i < strokeCount; ++i)
            line.sampleBrush (*strokes[i].sampling, traces::lineLayers[i].width * 0.5f * scale, strokes[i].top.data(), strokes[i].bottom.data());

        fourPixels = traceLanes::FourPixelBlend (colour);

        for (int column = 0; column < width; column += traceLanes::width)
            drawGroup (column, canvas, rowBegin, rowEnd);

        if (fill.alpha > 0.0f)
            blendFillInsides (canvas);
    }
}

void TraceRasteriser::drawGroup (int firstColumn, juce::Image::BitmapData& canvas, int rowBegin, int rowEnd)
{
    const auto columns = std::min (traceLanes::width, width - firstColumn);
    const auto lastColumn = firstColumn + columns - 1;
    group.gather (0, fill.top.data(), fill.bottom.data(), fill.sampling->subColumns(), fill.alpha, firstColumn, lastColumn);

    for (size_t i = 0; i < strokeCount; ++i)
        group.gather (i + 1, strokes[i].top.data(), strokes[i].bottom.data(), strokes[i].sampling->subColumns(), strokes[i].alpha, firstColumn, lastColumn);

    // The strokes share one centre, so the widest holds them all, and the fill's line too:
    // the group's lines lie in the rows its columns' widest strokes reach.
    const auto& outline = group.layers[1 + widestStroke];
    auto highest = outline.top[0], lowest = outline.bottom[0];

    for (size_t j = 1; j < static_cast<size_t> (outline.subColumns); ++j)
    {
        highest = traceLanes::lanesMin (highest, outline.top[j]);
        lowest = traceLanes::lanesMax (lowest, outline.bottom[j]);
    }

    auto [linesFirst, linesEnd] = traceColumn::rowsTouched (highest[0], lowest[0], height);

    for (int i = 1; i < columns; ++i)
    {
        const auto [first, end] = traceColumn::rowsTouched (highest[i], lowest[i], height);
        linesFirst = std::min (linesFirst, first);
        linesEnd = std::max (linesEnd, end);
    }

    if (fill.alpha <= 0.0f && (linesEnd <= rowBegin || linesFirst >= rowEnd))
        return; // lines that pass outside the rows being drawn, as spikes from far off do

    // In the lines' rows every layer takes its share of each row.
    const auto linesFrom = std::clamp (linesFirst, rowBegin, rowEnd);
    const auto linesTo = std::clamp (linesEnd, linesFrom, rowEnd);
    auto* const groupTop = canvas.getPixelPointer (firstColumn, 0);
    const auto stride = canvas.lineStride;

    if (columns < traceLanes::width)
        for (auto row = linesFrom; row < linesTo; ++row)
            fourPixels.into (groupTop + row * stride, 1.0f - group.showingThrough (row), columns);
#if TIDEWELL_TRACE_TWO_ROWS
    else if (twoRowsAtOnce)
        blendLinesTwoRowsAtOnce (groupTop, stride, linesFrom, linesTo);
#endif
    else
        blendLines (groupTop, stride, linesFrom, linesTo);

    if (fill.alpha <= 0.0f)
        return;

    for (auto column = firstColumn; column <= lastColumn; ++column)
        drawFillBeyondLines (column, canvas, rowBegin, rowEnd, linesFirst, linesEnd);
}

void TraceRasteriser::blendLines (juce::uint8* groupTop, int stride, int rowFrom, int rowTo) const noexcept
{
    for (auto row = rowFrom; row < rowTo; ++row)
        fourPixels.into (groupTop + row * stride, 1.0f - group.showingThrough (row));
}

#if TIDEWELL_TRACE_TWO_ROWS
TIDEWELL_TRACE_TWO_ROWS_CODE void TraceRasteriser::blendLinesTwoRowsAtOnce (juce::uint8* groupTop, int stride, int rowFrom, int rowTo) const noexcept
{
    auto row = rowFrom;

    for (; row + 1 < rowTo; row += 2)
        fourPixels.intoTwoRows (groupTop + row * stride, stride, 1.0f - group.showingThroughTwoRows (row));

    if (row < rowTo)
        fourPixels.into (groupTop + row * stride, 1.0f - group.showingThrough (row));
}
#endif

void TraceRasteriser::drawFillBeyondLines (int column, juce::Image::BitmapData& canvas, int rowBegin, int rowEnd, int linesFirst, int linesEnd)
{
    const auto subColumns = fill.sampling->subColumns();
    const auto firstSample = static_cast<size_t> (column * subColumns);
    fillSpans.set (fill.top.data() + firstSample, fill.bottom.data() + firstSample, subColumns, height);
    auto* const columnTop = canvas.getPixelPointer (column, 0);
    const auto stride = canvas.lineStride;

    // The rest of the fill, each side of the lines: its edges row by row here, its inside
    // later with its neighbours'.
    const auto fillOutside = [&] (int from, int to, Run& inside) {
        from = std::max (from, rowBegin);
        to = std::max (from, std::min (to, rowEnd));
        inside.from = std::clamp (fillSpans.fullFrom, from, to);
        inside.to = std::clamp (fillSpans.fullTo, inside.from, to);

        for (auto row = from; row < to; ++row)
        {
            if (row == inside.from && inside.from < inside.to)
                row = inside.to - 1;
            else if (const auto coverage = fillSpans.coverage (row); coverage > 0.0f)
                Blend (colour, fill.alpha * coverage).into (columnTop + row * stride, stride, 1);
        }
    };

    auto& insides = fillInsides[static_cast<size_t> (column)];
    fillOutside (fillSpans.first, std::min (fillSpans.end, linesFirst), insides[0]);
    fillOutside (std::max (fillSpans.first, linesEnd), fillSpans.end, insides[1]);
}

void TraceRasteriser::blendFillInsides (juce::Image::BitmapData& canvas) const
{
    // The fill's inside takes one colour at one alpha. Where a strip of neighbouring columns
    // is all inside, a row of the strip is one run of bytes, blended many at a time.
    constexpr int stripWidth = 16;
    const Blend inside (colour, fill.alpha);
    std::array<juce::uint16, stripWidth * 3> added {};

    for (int i = 0; i < stripWidth; ++i)
    {
        added[static_cast<size_t> (i * 3 + juce::PixelRGB::indexR)] = static_cast<juce::uint16> (inside.red);
        added[static_cast<size_t> (i * 3 + juce::PixelRGB::indexG)] = static_cast<juce::uint16> (inside.green);
        added[static_cast<size_t> (i * 3 + juce::PixelRGB::indexB)] = static_cast<juce::uint16> (inside.blue);
    }

    const auto keep = static_cast<juce::uint16> (inside.keep);

    for (int stripStart = 0; stripStart < width; stripStart += stripWidth)
    {
        const auto stripEnd = std::min (stripStart + stripWidth, width);

        for (size_t side = 0; side < 2; ++side)
        {
            Run common { 0, height };

            for (auto column = stripStart; column < stripEnd; ++column)
            {
                const auto& run = fillInsides[static_cast<size_t> (column)][side];
                common.from = std::max (common.from, run.from);
                common.to = std::min (common.to, run.to);
            }

            if (stripEnd - stripStart < stripWidth || common.from >= common.to)
                common = { 0, 0 };

            for (auto row = common.from; row < common.to; ++row)
            {
                auto* bytes = canvas.getPixelPointer (stripStart, row);

                for (size_t i = 0; i < added.size(); ++i)
                    bytes[i] = static_cast<juce::uint8> (static_cast<juce::uint16> (bytes[i] * keep + added[i]) >> 8);
            }

            for (auto column = stripStart; column < stripEnd; ++column)
            {
                const auto& run = fillInsides[static_cast<size_t> (column)][side];
                auto* const columnTop = canvas.getPixelPointer (column, 0);

                if (common.from < common.to)
                {
                    inside.into (columnTop + run.from * canvas.lineStride, canvas.lineStride, common.from - run.from);
                    inside.into (columnTop + common.to * canvas.lineStride, canvas.lineStride, run.to - common.to);
                }
                else
                {
                    inside.into (columnTop + run.from * canvas.lineStride, canvas.lineStride, run.to - run.from);
                }
            }
        }
    }
}
} // namespace tidewell
