#pragma once

#include "editor/traces/TraceArithmetic.h"
#include "editor/traces/TraceLanes.h"
#include "editor/traces/TraceMapping.h"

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
    static constexpr int maximumSubColumns = traceLanes::maximumSubColumns;

    /** The canvas is this many device pixels wide and holds this many device pixels per
        editor pixel; at least this many samples are taken across an editor pixel (but no
        more than maximumSubColumns in a device pixel), and at least one in every device
        pixel; the first point lies at firstPointX and the others follow every pointStep
        device pixels. */
    void prepare (int canvasWidth, float pixelScale, int samplesPerEditorPixel, float firstPointX, float pointStep);

    int sampleCount() const noexcept { return static_cast<int> (x.size()); }
    int subColumns() const noexcept { return perColumn; }

    /** For four positions at once: the first sample at or after each, and the first sample
        after each, both held to the samples there are (a NaN lies before the first). The
        samples within [left, right] are [firstFrom (left), max (firstFrom (left), endTo (right))). */
    traceLanes::IntLanes firstFrom (traceLanes::Lanes left) const noexcept
    {
        // Sample s lies at (s + 0.5) / perColumn.
        return heldToCount (traceArithmetic::ceilToInt (heldNearSamples (left * static_cast<float> (perColumn) - 0.5f)));
    }

    traceLanes::IntLanes endTo (traceLanes::Lanes right) const noexcept
    {
        return heldToCount (traceArithmetic::floorToInt (heldNearSamples (right * static_cast<float> (perColumn) - 0.5f)) + 1);
    }

    const std::vector<float>& sampleX() const noexcept { return x; }
    float firstPointX() const noexcept { return firstX; }
    float pointStep() const noexcept { return step; }

private:
    /** Just beyond the samples either side, so rounding stays in int's range; NaN goes before. */
    traceLanes::Lanes heldNearSamples (traceLanes::Lanes s) const noexcept
    {
        using namespace traceArithmetic;
        return smaller (larger (s, splat (-1.0f)), splat (static_cast<float> (sampleCount())));
    }

    traceLanes::IntLanes heldToCount (traceLanes::IntLanes s) const noexcept
    {
        return traceArithmetic::smaller (traceArithmetic::larger (s, traceLanes::IntLanes {}), traceLanes::IntLanes {} + sampleCount());
    }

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
    void sampleBrush (const TraceSampling& sampling, float radius, float* top, float* bottom);

private:
    static constexpr int segmentCount = traces::historyLength - 1;
    static_assert (traces::historyLength % traceLanes::width == 0);

    /** The samples [from, to) that something at each point or segment reaches. */
    struct Reach
    {
        std::array<int, traces::historyLength> from {}, to {};
    };

    std::array<float, traces::historyLength> pointY {};

    // Per segment, with one unused entry at the end so that four segments are read at a time.
    std::array<float, traces::historyLength> slope {}, cosine {}, secant {}; // per device pixel across; of the segment's angle

    // Kept here so measuring allocates nothing: how far across the touching point of each
    // segment's edge lines lies, and the samples each edge line and each round end reaches.
    std::array<float, traces::historyLength> shift {};
    Reach topLine, bottomLine, topEnd, bottomEnd;
};
} // namespace tidewell
