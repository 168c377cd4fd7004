// A trace's line on the canvas and the edges of its strokes, measured at the canvas' samples.
#include "editor/traces/TraceLine.h"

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

    for (size_t k = 0; k < static_cast<size_t> (segmentCount); ++k)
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

void TraceLine::sampleBrush (const TraceSampling& sampling, float radius, float* top, float* bottom)
{
    const auto& x = sampling.sampleX();
    const auto count = x.size();
    const auto firstX = sampling.firstPointX();
    const auto step = sampling.pointStep();
    std::fill (top, top + count, std::numeric_limits<float>::max());
    std::fill (bottom, bottom + count, std::numeric_limits<float>::lowest());

    // The brush swept along a segment reaches furthest either where it touches the segment's
    // edge lines, r sqrt (1 + m^2) above and below the line, or past them on its round end at
    // either end of the segment. Along a line, an edge follows each segment's edge line while
    // the touching point lies inside the segment, and the round end at a point only across the
    // gap the two edge lines leave where the line turns away from that edge (and at its ends).
    // Where each reaches is worked out first, four segments and points at a time.
    using namespace traceArithmetic;
    using traceLanes::Lanes, traceLanes::width;
    const auto reach = [&sampling] (Reach& into, size_t k, Lanes left, Lanes right) {
        const auto from = sampling.firstFrom (left);
        store (&into.from[k], from);
        store (&into.to[k], larger (from, sampling.endTo (right)));
    };

    const auto lastPoint = splat (static_cast<float> (segmentCount));

    for (size_t k = 0; k < pointY.size(); k += width)
    {
        const auto index = Lanes { 0.0f, 1.0f, 2.0f, 3.0f } + static_cast<float> (k);
        const auto start = firstX + index * step;
        const auto shifts = radius * load<Lanes> (&slope[k]) * load<Lanes> (&cosine[k]);
        store (&shift[k], shifts);
        reach (topLine, k, start + shifts, start + step + shifts);
        reach (bottomLine, k, start - shifts, start + step - shifts);

        // The edges either side of a point reach this far across: the touching point's shift,
        // or the brush's radius past the line's ends.
        const auto before = Lanes { k == 0 ? 0.0f : shift[k - 1], shifts[0], shifts[1], shifts[2] };
        const auto left = start - radius, right = start + radius;
        const auto first = index == 0.0f, last = index == lastPoint;
        reach (topEnd, k, first ? left : larger (start + before, left), last ? right : smaller (start + shifts, right));
        reach (bottomEnd, k, first ? left : larger (start - before, left), last ? right : smaller (start - shifts, right));
    }

    for (size_t k = 0; k < pointY.size(); ++k)
    {
        const auto centre = firstX + static_cast<float> (k) * step;
        const auto y = pointY[k];

        for (auto s = topEnd.from[k]; s < topEnd.to[k]; ++s)
        {
            const auto dx = x[static_cast<size_t> (s)] - centre;
            top[s] = std::min (top[s], y - std::sqrt (std::max (0.0f, radius * radius - dx * dx)));
        }

        for (auto s = bottomEnd.from[k]; s < bottomEnd.to[k]; ++s)
        {
            const auto dx = x[static_cast<size_t> (s)] - centre;
            bottom[s] = std::max (bottom[s], y + std::sqrt (std::max (0.0f, radius * radius - dx * dx)));
        }
    }

    for (size_t k = 0; k < static_cast<size_t> (segmentCount); ++k)
    {
        const auto start = firstX + static_cast<float> (k) * step;
        const auto m = slope[k];
        const auto offset = radius * secant[k];

        for (auto s = topLine.from[k]; s < topLine.to[k]; ++s)
            top[s] = std::min (top[s], pointY[k] + m * (x[static_cast<size_t> (s)] - start) - offset);

        for (auto s = bottomLine.from[k]; s < bottomLine.to[k]; ++s)
            bottom[s] = std::max (bottom[s], pointY[k] + m * (x[static_cast<size_t> (s)] - start) + offset);
    }

    // Past either end beyond the brush's reach: an empty span on the line.
    for (size_t s = 0; s < count; ++s)
        if (top[s] > bottom[s])
            top[s] = bottom[s] = pointY[x[s] < firstX ? 0 : static_cast<size_t> (segmentCount)];
}
} // namespace tidewell
