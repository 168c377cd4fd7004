#pragma once

#include "editor/traces/TraceArithmetic.h"
#include "editor/traces/TraceColumnGroup.h"

#include <algorithm>
#include <tuple>
#include <utility>

namespace tidewell::traceColumn
{
/** y far off the canvas, held just beyond it: rows stay in int's range. */
inline float heldNearCanvas (float y, int canvasHeight) noexcept
{
    return std::clamp (y, -1.0f, static_cast<float> (canvasHeight + 1));
}

/** The rows [first, end) that something reaching from `highest` down to `lowest` touches. */
inline std::pair<int, int> rowsTouched (float highest, float lowest, int canvasHeight) noexcept
{
    const auto first = traceArithmetic::floorToInt (heldNearCanvas (highest, canvasHeight));
    return { first, std::max (first, traceArithmetic::ceilToInt (heldNearCanvas (lowest, canvasHeight))) };
}

/** One layer of a trace in one pixel column: the span [top, bottom) it covers at each of the
    column's sub-columns, in canvas rows. A row is covered by the mean share of it the spans
    cover, so edges are antialiased across the column as well as down it. */
struct Spans
{
    const float* top = nullptr;
    const float* bottom = nullptr;
    int count = 0;
    int first = 0, end = 0; // the rows that some span reaches
    int fullFrom = 0, fullTo = 0; // the rows that every span covers whole

    /** Takes the spans and works out their rows; y far off the canvas is held just beyond it. */
    void set (const float* tops, const float* bottoms, int subColumns, int canvasHeight) noexcept
    {
        top = tops;
        bottom = bottoms;
        count = subColumns;
        auto highestTop = top[0], lowestTop = top[0], highestBottom = bottom[0], lowestBottom = bottom[0];

        for (int s = 1; s < count; ++s)
        {
            highestTop = std::min (highestTop, top[s]);
            lowestTop = std::max (lowestTop, top[s]);
            highestBottom = std::min (highestBottom, bottom[s]);
            lowestBottom = std::max (lowestBottom, bottom[s]);
        }

        std::tie (first, end) = rowsTouched (highestTop, lowestBottom, canvasHeight);
        fullFrom = std::clamp (traceArithmetic::ceilToInt (heldNearCanvas (lowestTop, canvasHeight)), first, end);
        fullTo = std::clamp (traceArithmetic::floorToInt (heldNearCanvas (highestBottom, canvasHeight)), fullFrom, end);
    }

    /** The share of row [row, row + 1) the spans cover. */
    float coverage (int row) const noexcept
    {
        const auto r = static_cast<float> (row);
        float covered = 0.0f;

        for (int s = 0; s < count; ++s)
            covered += traceArithmetic::shareOfRow (top[s], bottom[s], r, r + 1.0f);

        return covered / static_cast<float> (count);
    }
};

/** Takes a layer's spans in columns [firstColumn, firstColumn + 4) of a group from its
    samples, subColumns to a column; columns from lastColumn on repeat lastColumn's. */
inline void gather (Group::Layer& into, const float* tops, const float* bottoms, int subColumns, float alpha, int firstColumn, int lastColumn) noexcept
{
    into.subColumns = alpha > 0.0f ? subColumns : 0;
    into.weight = alpha / static_cast<float> (subColumns);

    for (int i = 0; i < traceLanes::width; ++i)
    {
        const auto first = static_cast<size_t> (std::min (firstColumn + i, lastColumn) * subColumns);

        for (size_t j = 0; j < static_cast<size_t> (into.subColumns); ++j)
        {
            into.top[j][i] = tops[first + j];
            into.bottom[j][i] = bottoms[first + j];
        }
    }
}
} // namespace tidewell::traceColumn
