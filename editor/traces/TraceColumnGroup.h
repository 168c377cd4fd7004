#pragma once

#include "editor/traces/TraceLanes.h"

#include <cstddef>

namespace tidewell::traceColumn
{
/** One trace's layers (its fill, then the strokes in paint order) in four neighbouring pixel
    columns, a column to a lane: each layer's span [top, bottom) at each sub-column, in canvas
    rows. A layer covers a row by the mean share of it its sub-columns' spans cover, so edges
    are antialiased across a column as well as down it.

    Plain data in plain arrays: the kernels of every instruction set read it (TraceKernels.h),
    and must call no function that code built for another one shares. */
struct Group
{
    static constexpr std::size_t layerCount = 4;

    struct Layer
    {
        traceLanes::Lanes top[traceLanes::maximumSubColumns] {}, bottom[traceLanes::maximumSubColumns] {};
        int subColumns = 0; // 0 for a layer not drawn
        float weight = 0.0f; // what a sub-column's coverage takes: alpha / subColumns
    };

    Layer layers[layerCount];
};
} // namespace tidewell::traceColumn
