// The trace screen's lines and fills, blended straight into the canvas: the lines four columns at
// a time by the machine's kernels, the fills' insides in runs of neighbouring columns.
#include "editor/traces/TraceRasteriser.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tidewell
{
namespace
{
/** An opaque colour blended at some alpha into a column of pixels: the same arithmetic as the
    kernels' (TraceKernelSource.h), so a pixel's result never depends on how it was reached. */
struct Blend
{
    juce::uint32 keep, red, green, blue;

    Blend (juce::PixelARGB colour, float alpha)
    {
        const auto take = traceArithmetic::takeOf<juce::uint32> (alpha);
        keep = 256 - take;
        red = colour.getRed() * take;
        green = colour.getGreen() * take;
        blue = colour.getBlue() * take;
    }

    void into (juce::uint8* pixel, int lineStride, int rows) const noexcept
    {
        // Copies, so the compiler need not reload them after every byte it stores.
        const auto k = keep, r = red, g = green, b = blue;
        const auto blended = [k] (juce::uint8 byte, juce::uint32 taken) { return static_cast<juce::uint8> (traceArithmetic::blendWeighted<juce::uint32> (byte, k, taken)); };

        for (int i = 0; i < rows; ++i, pixel += lineStride)
        {
            pixel[juce::PixelRGB::indexR] = blended (pixel[juce::PixelRGB::indexR], r);
            pixel[juce::PixelRGB::indexG] = blended (pixel[juce::PixelRGB::indexG], g);
            pixel[juce::PixelRGB::indexB] = blended (pixel[juce::PixelRGB::indexB], b);
        }
    }
};

/** The colour's byte for each byte of four neighbouring RGB pixels, as the kernels lay it. */
traceLanes::FourPixelColour fourPixelColour (juce::PixelARGB colour) noexcept
{
    static_assert (sizeof (juce::PixelRGB) == traceLanes::bytesPerPixel);
    juce::PixelRGB pixel;
    pixel.set (colour);
    const auto* const bytes = reinterpret_cast<const juce::uint8*> (&pixel);
    traceLanes::FourPixelColour four;

    for (int i = 0; i < traceLanes::width * traceLanes::bytesPerPixel; ++i)
    {
        if (i % 2 == 0)
            four.evenBytes[i / 2] = bytes[i % traceLanes::bytesPerPixel];
        else
            four.oddBytes[i / 2] = bytes[i % traceLanes::bytesPerPixel];
    }

    return four;
}
} // namespace

void TraceRasteriser::prepare (int canvasWidth, int canvasHeight, float pixelScale, juce::Point<int> canvasOrigin)
{
    width = canvasWidth;
    height = canvasHeight;
    scale = pixelScale;
    origin = canvasOrigin;

    const auto firstX = traces::xForEntry (0) * scale - static_cast<float> (origin.x);
    const auto step = traces::entryStep (scale);
    fillInsides.resize (static_cast<size_t> (width));

    const auto measure = [&] (Layer& layer, int samplesPerPixel) {
        layer.sampling.prepare (width, scale, samplesPerPixel, firstX, step);
        layer.top.resize (static_cast<size_t> (layer.sampling.sampleCount()));
        layer.bottom.resize (static_cast<size_t> (layer.sampling.sampleCount()));
    };

    measure (fill, traces::fillSamplesPerPixel);

    for (size_t i = 0; i < strokeCount; ++i)
    {
        strokes[i].alpha = traces::lineLayers[i].alpha;
        measure (strokes[i], traces::lineLayers[i].samplesPerPixel);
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
            line.sampleFill (fill.sampling, shown.fillBaseY * scale - static_cast<float> (origin.y), fill.top.data(), fill.bottom.data());

        for (size_t i = 0; i < strokeCount; ++i)
            line.sampleBrush (strokes[i].sampling, traces::lineLayers[i].width * 0.5f * scale, strokes[i].top.data(), strokes[i].bottom.data());

        fourPixels = fourPixelColour (colour);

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
    traceColumn::gather (group.layers[0], fill.top.data(), fill.bottom.data(), fill.sampling.subColumns(), fill.alpha, firstColumn, lastColumn);

    for (size_t i = 0; i < strokeCount; ++i)
        traceColumn::gather (group.layers[i + 1], strokes[i].top.data(), strokes[i].bottom.data(), strokes[i].sampling.subColumns(), strokes[i].alpha,
                             firstColumn, lastColumn);

    // The strokes share one centre, so the widest holds them all, and the fill's line too:
    // the group's lines lie in the rows its columns' widest strokes reach.
    const auto& outline = group.layers[1 + traces::widestLineLayer];
    auto highest = outline.top[0], lowest = outline.bottom[0];

    for (size_t j = 1; j < static_cast<size_t> (outline.subColumns); ++j)
    {
        highest = traceArithmetic::smaller (highest, outline.top[j]);
        lowest = traceArithmetic::larger (lowest, outline.bottom[j]);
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

    kernels->blendLines (group, fourPixels, groupTop, canvas.lineStride, linesFrom, linesTo, columns);

    if (fill.alpha <= 0.0f)
        return;

    for (auto column = firstColumn; column <= lastColumn; ++column)
        drawFillBeyondLines (column, canvas, rowBegin, rowEnd, linesFirst, linesEnd);
}

void TraceRasteriser::drawFillBeyondLines (int column, juce::Image::BitmapData& canvas, int rowBegin, int rowEnd, int linesFirst, int linesEnd)
{
    const auto subColumns = fill.sampling.subColumns();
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
                    bytes[i] = static_cast<juce::uint8> (traceArithmetic::blendWeighted<juce::uint16> (bytes[i], keep, added[i]));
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
