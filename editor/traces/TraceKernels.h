#pragma once

#include "editor/traces/TraceColumnGroup.h"
#include "editor/traces/TraceLanes.h"

#include <cstdint>

/** The trace drawing's inner loop, built from one source (TraceKernelSource.h) for each
    instruction set the plug-in carries: the baseline that every machine of its platform runs,
    and on x86 AVX2 (TraceKernels_avx2.cpp, the one file built for it), which works out two rows
    at once. Which this machine runs is chosen once, when the first trace screen is drawn; every
    set leaves exactly the same pixels. */
namespace tidewell::traceKernels
{
struct Table
{
    /** Blends one trace into rows [rowFrom, rowTo) of four neighbouring columns from groupTop
        (RGB pixels, stride bytes from a row to the next), or of the first `columns` of them
        at the canvas' right edge: each pixel takes the colour at the share of it that the
        group's layers cover, in paint order. */
    void (*blendLines) (const traceColumn::Group& group, const traceLanes::FourPixelColour& colour, std::uint8_t* groupTop, int stride,
                        int rowFrom, int rowTo, int columns) noexcept;
};

/** The kernels every machine runs. */
const Table& baselineKernels() noexcept;

/** The kernels for x86 machines with AVX2 (built for x86 alone). */
const Table& avx2Kernels() noexcept;

/** The fastest kernels this machine runs. */
const Table& kernelsForThisMachine() noexcept;
} // namespace tidewell::traceKernels
