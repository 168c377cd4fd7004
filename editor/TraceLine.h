#pragma once

#include "editor/TraceMapping.h"
#include "editor/TraceRounding.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace tidewell
{
/** Where the canvas measures a trace: at a few evenly spaced sub-columns of every pixel
    column, so that steep edges are antialiased across the column as well as down it. */
class TraceSampling
{
public:
    static constexpr int maximumSubColumns = 4;

    /** The canvas is this many device pixels wide and holds this many device pixels per
        editor pixel; at least this many samples are taken across an editor pixel (but no
        more than maximumSubColumns in a device pixel), and at least one in every device
        pixel; the first point lies at firstPointX and the others follow every pointStep
        device pixels. */
    void prepare (int canvasWidth, float pixelScale, int samplesPerEditorPixel, float firstPointX, float pointStep);

    int sampleCount() const noexcept { return static_cast<int> (x.size()); }
    int subColumns() const noexcept { return perColumn; }

    /** The samples [from, to) that lie within [left, right]. */
    std::pair<size_t, size_t> samplesWithin (float left, float right) const noexcept
    {
        if (! (left <= right))
            return { 0, 0 };

        // Sample s lies at (s + 0.5) / perColumn.
        const auto count = static_cast<int> (x.size());
        const auto n = static_cast<float> (perColumn);
        const auto limit = [count] (float s) { return std::clamp (s, -1.0f, static_cast<float> (count)); };
        const auto from = std::clamp (traceRounding::ceilToInt (limit (left * n - 0.5f)), 0, count);
        const auto to = std::clamp (traceRounding::floorToInt (limit (right * n - 0.5f)) + 1, from, count);
        return { static_cast<size_t> (from), static_cast<size_t> (to) };
    }

    const std::vector<float>& sampleX() const noexcept { return x; }
    float firstPointX() const noexcept { return firstX; }
    float pointStep() const noexcept { return step; }

private:
    std::vector<float> x;
    int perColumn = 1;
    float firstX = 0.0f, step = 1.0f;
};

/** One trace's line on the canvas, and what its strokes and fill cover at each sample. */
class TraceLine
{
public:
    /** Takes the trace's point heights in editor pixels to canvas rows. */
    void set (const std::array<float, traces::historyLength>& heights, float pixelScale, float canvasTop) noexcept;

    /** The span between the line and a base at every sample; the line stays level before its
        first point and after its last. */
    void sampleFill (const TraceSampling& sampling, float base, float* top, float* bottom) const;

    /** The top and bottom of a round brush of this radius drawn along the line, at every
        sample: where a segment is straight the brush's edge runs parallel to it, where the
        line turns it follows the brush's round end. */
    void sampleBrush (const TraceSampling& sampling, float radius, float* top, float* bottom) const;

private:
    static constexpr int segmentCount = traces::historyLength - 1;

    std::array<float, traces::historyLength> pointY {};
    std::array<float, segmentCount> slope {}, cosine {}, secant {}; // per device pixel across; of the segment's angle
};
} // namespace tidewell
