// The trace screen's lines and fills, drawn column by column straight into the canvas.
#include "editor/TraceRasteriser.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tidewell
{
namespace
{
constexpr int pointCount = traces::historyLength;

// Columns are drawn in strips this wide, every layer of a strip before the next strip, so
// the rows a strip touches stay in the cache from the fill to the core.
constexpr int stripWidth = 32;

float widestLine()
{
    float widest = 0.0f;

    for (const auto& layer : traces::lineLayers)
        widest = std::max (widest, layer.width);

    return widest;
}

/** The part of row [row, row + 1) that the span [top, bottom) covers. */
float rowCoverage (float top, float bottom, int row)
{
    const auto r = static_cast<float> (row);
    return std::clamp (std::min (bottom, r + 1.0f) - std::max (top, r), 0.0f, 1.0f);
}

/** Blends one pixel column, given the spans of its sub-columns in canvas rows: a row inside
    every span is covered, one that some span ends in is covered by the mean of their shares. */
void blendColumn (juce::uint8* columnTop, int lineStride, const float* tops, const float* bottoms, int subColumns,
                  int rowBegin, int rowEnd, juce::PixelARGB colour)
{
    auto outerTop = tops[0], outerBottom = bottoms[0], innerTop = tops[0], innerBottom = bottoms[0];

    for (int s = 1; s < subColumns; ++s)
    {
        outerTop = std::min (outerTop, tops[s]);
        outerBottom = std::max (outerBottom, bottoms[s]);
        innerTop = std::max (innerTop, tops[s]);
        innerBottom = std::min (innerBottom, bottoms[s]);
    }

    outerTop = std::max (outerTop, static_cast<float> (rowBegin));
    outerBottom = std::min (outerBottom, static_cast<float> (rowEnd));

    if (! (outerBottom > outerTop)) // also when either is NaN
        return;

    const auto first = static_cast<int> (outerTop);
    const auto end = static_cast<int> (std::ceil (outerBottom));
    // Rows [fullFrom, fullTo) lie inside every sub-column's span (clamped first: a sub-column
    // out of the line's reach has an empty span of huge ends).
    const auto fullFrom = static_cast<int> (std::ceil (std::clamp (innerTop, outerTop, outerBottom)));
    const auto fullTo = std::max (fullFrom, static_cast<int> (std::floor (std::clamp (innerBottom, outerTop, outerBottom))));
    const auto perSubColumn = 1.0f / static_cast<float> (subColumns);
    const auto pixel = [=] (int row) { return reinterpret_cast<juce::PixelRGB*> (columnTop + row * lineStride); };

    const auto blendEdge = [&] (int row) {
        float coverage = 0.0f;

        for (int s = 0; s < subColumns; ++s)
            coverage += rowCoverage (tops[s], bottoms[s], row);

        const auto level = static_cast<juce::uint32> (coverage * perSubColumn * 255.0f + 0.5f);

        if (level >= 255)
            pixel (row)->blend (colour);
        else if (level > 0)
            pixel (row)->blend (colour, level);
    };

    for (int row = first; row < fullFrom; ++row)
        blendEdge (row);

    for (int row = fullFrom; row < fullTo; ++row)
        pixel (row)->blend (colour);

    for (int row = fullTo; row < end; ++row)
        blendEdge (row);
}
} // namespace

juce::Range<int> TracePicture::rowsCovered() const noexcept
{
    if (count == 0)
        return {};

    const auto reach = widestLine() * 0.5f;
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

    // Finer than a pixel horizontally, so steep edges are smooth: at least four samples per
    // editor pixel's width (two do not smooth a near-vertical core at a scale of 1).
    subColumns = std::max (2, static_cast<int> (std::ceil (4.0f / pixelScale)));
    const auto columns = static_cast<size_t> (width * subColumns);
    centre.resize (columns);

    // The most layers a picture can have: a fill and every line layer for each trace.
    layers.resize (static_cast<size_t> (TracePicture::maximumTraces) * (1 + std::size (traces::lineLayers)));

    for (auto& layer : layers)
    {
        layer.top.resize (columns);
        layer.bottom.resize (columns);
    }
}

void TraceRasteriser::draw (const TracePicture& picture, juce::Image::BitmapData& canvas, int rowBegin, int rowEnd)
{
    jassert (canvas.pixelFormat == juce::Image::RGB && canvas.width == width && canvas.height == height);
    rowBegin = std::max (rowBegin, 0);
    rowEnd = std::min (rowEnd, height);

    if (rowBegin >= rowEnd)
        return;

    layersUsed = 0;

    for (size_t i = 0; i < static_cast<size_t> (picture.count); ++i)
    {
        const auto& trace = picture.traces[i];
        traceColumns (trace);

        if (trace.fillAlpha > 0.0f)
            addFill (trace);

        for (const auto& layer : traces::lineLayers)
            addStroke (trace.colour.withAlpha (layer.alpha), layer.width);
    }

    blendLayers (canvas, rowBegin, rowEnd);
}

void TraceRasteriser::traceColumns (const TracePicture::Trace& trace)
{
    firstX = traces::xForEntry (0) * scale - static_cast<float> (origin.x);
    step = (traces::xForEntry (pointCount - 1) - traces::xForEntry (0)) * scale / static_cast<float> (pointCount - 1);

    for (size_t k = 0; k < pointY.size(); ++k)
        pointY[k] = trace.y[k] * scale - static_cast<float> (origin.y);

    for (size_t k = 0; k + 1 < pointY.size(); ++k)
    {
        segmentHigh[k] = std::min (pointY[k], pointY[k + 1]);
        segmentLow[k] = std::max (pointY[k], pointY[k + 1]);
        slope[k] = (pointY[k + 1] - pointY[k]) / step;
        cosine[k] = 1.0f / std::sqrt (1.0f + slope[k] * slope[k]);
    }

    // The line's height at each sub-column's centre; beyond the first and last point it stays level.
    for (int i = 0; i < width * subColumns; ++i)
    {
        const auto t = std::clamp ((subColumnCentre (i) - firstX) / step, 0.0f, static_cast<float> (pointCount - 1));
        const auto k = static_cast<size_t> (std::min (static_cast<int> (t), pointCount - 2));
        centre[static_cast<size_t> (i)] = pointY[k] + (pointY[k + 1] - pointY[k]) * (t - static_cast<float> (k));
    }
}

TraceRasteriser::Layer& TraceRasteriser::nextLayer (juce::Colour colour)
{
    auto& layer = layers[layersUsed++];
    layer.colour = colour.getPixelARGB();
    return layer;
}

void TraceRasteriser::addFill (const TracePicture::Trace& trace)
{
    auto& layer = nextLayer (trace.colour.withMultipliedAlpha (trace.fillAlpha));
    const auto base = trace.fillBaseY * scale - static_cast<float> (origin.y);

    for (size_t i = 0; i < centre.size(); ++i)
    {
        layer.top[i] = std::min (centre[i], base);
        layer.bottom[i] = std::max (centre[i], base);
    }
}

void TraceRasteriser::addStroke (juce::Colour colour, float strokeWidth)
{
    auto& layer = nextLayer (colour);
    const auto radius = strokeWidth * 0.5f * scale;
    const auto lastSegment = pointCount - 2;

    // A round brush of this radius drawn along the line: in each column, the span from the
    // highest to the lowest point the brush reaches over each sub-column's centre. For one
    // segment that is where its edge lies, r sqrt (1 + m^2) above or below the line, or,
    // past the segment's end, on the round cap; a column takes every segment within reach.
    for (int i = 0; i < width * subColumns; ++i)
    {
        const auto c = subColumnCentre (i);
        const auto first = std::max (0, static_cast<int> (std::floor ((c - radius - firstX) / step)));
        const auto last = std::min (lastSegment, static_cast<int> (std::floor ((c + radius - firstX) / step)));
        auto top = std::numeric_limits<float>::max();
        auto bottom = std::numeric_limits<float>::lowest();

        const auto reachSegment = [&] (int k) {
            const auto segment = static_cast<size_t> (k);

            // A segment whose whole reach lies inside the span found so far adds nothing.
            if (segmentHigh[segment] - radius >= top && segmentLow[segment] + radius <= bottom)
                return;

            const auto x0 = firstX + static_cast<float> (k) * step;
            const auto from = std::max (x0, c - radius);
            const auto to = std::min (x0 + step, c + radius);

            if (from > to)
                return;

            const auto m = slope[segment];
            const auto tangent = m * radius * cosine[segment]; // where the brush's edge touches the edge line

            const auto edgeAt = [&] (float x, float side) {
                const auto dx = x - c;
                return pointY[segment] + m * (x - x0) + side * std::sqrt (std::max (0.0f, radius * radius - dx * dx));
            };

            top = std::min (top, edgeAt (std::clamp (c - tangent, from, to), -1.0f));
            bottom = std::max (bottom, edgeAt (std::clamp (c + tangent, from, to), 1.0f));
        };

        // The segment under the centre first: usually no other reaches beyond it.
        const auto own = std::clamp (static_cast<int> (std::floor ((c - firstX) / step)), 0, lastSegment);
        reachSegment (own);

        for (auto k = std::min (first, lastSegment); k <= std::max (last, 0); ++k)
            if (k != own)
                reachSegment (k);

        layer.top[static_cast<size_t> (i)] = top;
        layer.bottom[static_cast<size_t> (i)] = bottom;
    }
}

void TraceRasteriser::blendLayers (juce::Image::BitmapData& canvas, int rowBegin, int rowEnd) const
{
    for (int stripStart = 0; stripStart < width; stripStart += stripWidth)
    {
        const auto stripEnd = std::min (stripStart + stripWidth, width);

        for (size_t l = 0; l < layersUsed; ++l)
        {
            const auto& layer = layers[l];

            for (int x = stripStart; x < stripEnd; ++x)
            {
                const auto sub = static_cast<size_t> (x * subColumns);
                blendColumn (canvas.getPixelPointer (x, 0), canvas.lineStride, layer.top.data() + sub, layer.bottom.data() + sub,
                             subColumns, rowBegin, rowEnd, layer.colour);
            }
        }
    }
}
} // namespace tidewell
