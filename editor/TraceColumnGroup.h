#pragma once

#include "editor/TraceLanes.h"
#include "editor/TraceLine.h"

#include <algorithm>
#include <array>

namespace tidewell::traceColumn
{
/** One trace's layers (its fill, then the strokes in paint order) in four neighbouring pixel
    columns, a column to a lane: each layer's span [top, bottom) at each sub-column, in canvas
    rows. A layer covers a row by the mean share of it its sub-columns' spans cover, so edges
    are antialiased across a column as well as down it. */
struct Group
{
    static constexpr size_t layerCount = 4;

    struct Layer
    {
        std::array<traceLanes::Lanes, TraceSampling::maximumSubColumns> top {}, bottom {};
        int subColumns = 0; // 0 for a layer not drawn
        float weight = 0.0f; // what a sub-column's coverage takes: alpha / subColumns
    };

    /** Takes a layer's spans in columns [firstColumn, firstColumn + 4) from its samples,
        subColumns to a column; columns from lastColumn on repeat lastColumn's. */
    void gather (size_t layer, const float* tops, const float* bottoms, int subColumns, float alpha, int firstColumn, int lastColumn) noexcept
    {
        auto& into = layers[layer];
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

    /** The share of what lies under row [row, row + 1) that still shows through the layers,
        in each column: each layer takes its alpha times its coverage, in paint order. */
    traceLanes::Lanes showingThrough (int row) const noexcept
    {
        using namespace traceLanes;
        const auto from = splat (static_cast<float> (row));
        const auto to = from + 1.0f;
        const auto none = splat (0.0f);
        auto through = splat (1.0f);

        for (const auto& layer : layers)
        {
            auto covered = none;

            // A span's share of a row is at most the row's height, so only the gap needs clamping.
            for (size_t j = 0; j < static_cast<size_t> (layer.subColumns); ++j)
                covered += lanesMax (lanesMin (layer.bottom[j], to) - lanesMax (layer.top[j], from), none);

            if (layer.subColumns > 0)
                through *= 1.0f - layer.weight * covered;
        }

        return through;
    }

#if TIDEWELL_TRACE_TWO_ROWS
    /** The same for rows row and row + 1 at once, the upper row in the first four lanes: the
        very steps of showingThrough, in registers twice as wide. */
    TIDEWELL_TRACE_TWO_ROWS_CODE traceLanes::TwoRows showingThroughTwoRows (int row) const noexcept
    {
        using traceLanes::TwoRows;
        const auto upper = static_cast<float> (row), lower = upper + 1.0f;
        const TwoRows from { upper, upper, upper, upper, lower, lower, lower, lower };
        const auto to = from + 1.0f;
        const auto none = TwoRows {};
        auto through = none + 1.0f;

        for (const auto& layer : layers)
        {
            auto covered = none;

            for (size_t j = 0; j < static_cast<size_t> (layer.subColumns); ++j)
            {
                const auto top = __builtin_shufflevector (layer.top[j], layer.top[j], 0, 1, 2, 3, 0, 1, 2, 3);
                const auto bottom = __builtin_shufflevector (layer.bottom[j], layer.bottom[j], 0, 1, 2, 3, 0, 1, 2, 3);
                const auto gap = (bottom < to ? bottom : to) - (top > from ? top : from);
                covered += gap > none ? gap : none;
            }

            if (layer.subColumns > 0)
                through *= 1.0f - layer.weight * covered;
        }

        return through;
    }
#endif

    std::array<Layer, layerCount> layers;
};
} // namespace tidewell::traceColumn
