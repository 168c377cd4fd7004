// A trace's line on the canvas and the edges of its strokes, measured at the canvas' samples.
#include "editor/TraceLine.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tidewell
{
void TraceSampling::prepare (int canvasWidth, float pixelScale, int samplesPerEditorPixel, float firstPointX, float pointStep)
{
    firstX = firstPointX;
    step = pointStep;
    const auto wanted = static_cast<int> (std::ceil (static_cast<float> (samplesPerEditorPixel) / pixelScale));
    perColumn = std::clamp (wanted, 1, maximumSubColumns);
    x.resize (static_cast<size_t> (canvasWidth * perColumn));

    for (size_t s = 0; s < x.size(); ++s)
        x[s] = (static_cast<float> (s) + 0.5f) / static_cast<float> (perColumn);
}

void TraceLine::set (const std::array<float, traces::historyLength>& heights, float pixelScale, float canvasTop) noexcept
{
    for (size_t k = 0; k < pointY.size(); ++k)
        pointY[k] = heights[k] * pixelScale - canvasTop;

    // The step across a segment is the same for every segment; slopes are per device pixel.
    const auto step = traces::entryStep (pixelScale);

    for (size_t k = 0; k < slope.size(); ++k)
    {
        slope[k] = (pointY[k + 1] - pointY[k]) / step;
        secant[k] = std::sqrt (1.0f + slope[k] * slope[k]);
        cosine[k] = 1.0f / secant[k];
    }
}

void TraceLine::sampleFill (const TraceSampling& sampling, float base, float* top, float* bottom) const
{
    const auto& x = sampling.sampleX();
    const auto firstX = sampling.firstPointX();
    const auto step = sampling.pointStep();

    for (size_t s = 0; s < x.size(); ++s)
    {
        const auto t = std::clamp ((x[s] - firstX) / step, 0.0f, static_cast<float> (segmentCount));
        const auto k = static_cast<size_t> (std::min (static_cast<int> (t), segmentCount - 1));
        const auto y = pointY[k] + (pointY[k + 1] - pointY[k]) * (t - static_cast<float> (k));
        top[s] = std::min (y, base);
        bottom[s] = std::max (y, base);
    }
}

void TraceLine::sampleBrush (const TraceSampling& sampling, float radius, float* top, float* bottom) const
{
    const auto& x = sampling.sampleX();
    const auto firstX = sampling.firstPointX();
    const auto step = sampling.pointStep();
    std::fill (top, top + x.size(), std::numeric_limits<float>::max());
    std::fill (bottom, bottom + x.size(), std::numeric_limits<float>::lowest());

    // The brush swept along a segment reaches furthest either where it touches the segment's
    // edge lines, r sqrt (1 + m^2) above and below the line, or past them on its round end at
    // either end of the segment. Along a line, an edge follows each segment's edge line while
    // the touching point lies inside the segment, and the round end at a point only across the
    // gap the two edge lines leave where the line turns away from that edge (and at its ends).
    const auto shiftAcross = [&] (size_t segment) { return radius * slope[segment] * cosine[segment]; };

    for (size_t k = 0; k < pointY.size(); ++k)
    {
        const auto centre = firstX + static_cast<float> (k) * step;
        const auto y = pointY[k];
        const auto first = k == 0, last = k == static_cast<size_t> (segmentCount);

        // The edges either side reach this far across: the touching point's shift, or the
        // brush's radius past the line's ends.
        const auto topFrom = first ? centre - radius : centre + shiftAcross (k - 1);
        const auto topTo = last ? centre + radius : centre + shiftAcross (k);
        const auto bottomFrom = first ? centre - radius : centre - shiftAcross (k - 1);
        const auto bottomTo = last ? centre + radius : centre - shiftAcross (k);

        const auto roundEnd = [&] (float from, float to, float* edge, float side) {
            const auto [begin, end] = sampling.samplesWithin (std::max (from, centre - radius), std::min (to, centre + radius));

            for (auto s = begin; s < end; ++s)
            {
                const auto dx = x[s] - centre;
                const auto reach = side * std::sqrt (std::max (0.0f, radius * radius - dx * dx));
                edge[s] = side < 0.0f ? std::min (edge[s], y + reach) : std::max (edge[s], y + reach);
            }
        };

        roundEnd (topFrom, topTo, top, -1.0f);
        roundEnd (bottomFrom, bottomTo, bottom, 1.0f);
    }

    for (size_t k = 0; k < slope.size(); ++k)
    {
        const auto start = firstX + static_cast<float> (k) * step;
        const auto m = slope[k];
        const auto shift = radius * m * cosine[k]; // how far across the touching point lies
        const auto offset = radius * secant[k];

        const auto [topFrom, topTo] = sampling.samplesWithin (start + shift, start + step + shift);

        for (auto s = topFrom; s < topTo; ++s)
            top[s] = std::min (top[s], pointY[k] + m * (x[s] - start) - offset);

        const auto [bottomFrom, bottomTo] = sampling.samplesWithin (start - shift, start + step - shift);

        for (auto s = bottomFrom; s < bottomTo; ++s)
            bottom[s] = std::max (bottom[s], pointY[k] + m * (x[s] - start) + offset);
    }

    // Past either end beyond the brush's reach: an empty span on the line.
    for (size_t s = 0; s < x.size(); ++s)
        if (top[s] > bottom[s])
            top[s] = bottom[s] = pointY[x[s] < firstX ? 0 : static_cast<size_t> (segmentCount)];
}
} // namespace tidewell
