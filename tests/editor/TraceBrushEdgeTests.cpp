// The edges of a trace's strokes are found segment by segment and point by point, keeping
// only the round ends where a line turns. They must be exactly the highest and lowest points
// of the round brush over every segment it reaches, the plain way of finding them, for
// smooth lines, noise, and spikes that leave the screen, at every scale.
#include "editor/traces/TraceLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>

namespace
{
namespace traces = tidewell::traces;
using Heights = std::array<float, traces::historyLength>;

// Device pixels, growing with the distance from the canvas, where floats are coarser. On the
// steep sides of a spike the two ways round off differently by up to 0.02.
float edgeTolerance (float y)
{
    return 0.05f * (1.0f + std::abs (y) / 1000.0f);
}

/** The top and bottom of a round brush swept along every segment within its reach of x. */
std::pair<float, float> brushAt (const std::vector<float>& y, float firstX, float step, float radius, float x)
{
    auto top = std::numeric_limits<float>::max();
    auto bottom = std::numeric_limits<float>::lowest();

    for (size_t k = 0; k + 1 < y.size(); ++k)
    {
        const auto x0 = firstX + static_cast<float> (k) * step;
        const auto from = std::max (x0, x - radius), to = std::min (x0 + step, x + radius);

        if (from > to)
            continue;

        // Above and below x, the farthest reach of the discs centred on the segment: where the
        // brush touches the segment's edge line, or the nearest end of the segment.
        const auto m = (y[k + 1] - y[k]) / step;

        for (const auto side : { -1.0f, 1.0f })
        {
            const auto centre = std::clamp (x + side * m * radius / std::sqrt (1.0f + m * m), from, to);
            const auto dx = centre - x;
            const auto edge = y[k] + m * (centre - x0) + side * std::sqrt (std::max (0.0f, radius * radius - dx * dx));

            if (side < 0.0f)
                top = std::min (top, edge);
            else
                bottom = std::max (bottom, edge);
        }
    }

    return { top, bottom };
}

struct Shape
{
    const char* name;
    std::function<float (int k, std::mt19937& random)> height; // editor pixels
};

const Shape shapes[] {
    { "a slow wave", [] (int k, std::mt19937&) { return 400.0f + 100.0f * std::sin (static_cast<float> (k) * 0.1f); } },
    { "gentle noise", [] (int, std::mt19937& random) { return 400.0f + static_cast<float> (random() % 100) * 0.3f; } },
    { "wild noise", [] (int, std::mt19937& random) { return 300.0f + static_cast<float> (random() % 200); } },
    { "spikes from far below the screen",
      [] (int, std::mt19937& random) { return random() % 10 == 0 ? 220.0f + static_cast<float> (random() % 300) : traces::bottom + 5000.0f; } },
};
} // namespace

TEST (TraceBrushEdges, AreTheHighestAndLowestPointsOfTheBrushOverEverySegmentInReach)
{
    for (const auto& shape : shapes)
    {
        for (const auto scale : { 1.0f, 1.25f, 2.0f })
        {
            std::mt19937 random (3);
            Heights heights {};

            for (int k = 0; k < traces::historyLength; ++k)
                heights[static_cast<size_t> (k)] = shape.height (k, random);

            const auto left = std::floor (traces::left * scale), top = std::floor (traces::top * scale);
            const auto firstX = traces::xForEntry (0) * scale - left;
            const auto step = traces::entryStep (scale);
            tidewell::TraceSampling sampling;
            sampling.prepare (static_cast<int> (std::ceil (traces::right * scale) - left), scale, 4, firstX, step);
            tidewell::TraceLine line;
            line.set (heights, scale, top);

            std::vector<float> y (heights.size());
            std::transform (heights.begin(), heights.end(), y.begin(), [&] (float h) { return h * scale - top; });

            for (const auto& layer : traces::lineLayers)
            {
                const auto radius = layer.width * 0.5f * scale;
                std::vector<float> tops (static_cast<size_t> (sampling.sampleCount())), bottoms (tops.size());
                line.sampleBrush (sampling, radius, tops.data(), bottoms.data());
                int wrong = 0;

                for (size_t s = 0; s < tops.size(); ++s)
                {
                    const auto [expectedTop, expectedBottom] = brushAt (y, firstX, step, radius, sampling.sampleX()[s]);

                    if (expectedTop <= expectedBottom
                        && (std::abs (tops[s] - expectedTop) > edgeTolerance (expectedTop)
                            || std::abs (bottoms[s] - expectedBottom) > edgeTolerance (expectedBottom)))
                        ++wrong;
                }

                EXPECT_EQ (wrong, 0) << shape.name << ", scale " << scale << ", width " << layer.width;
            }
        }
    }
}
