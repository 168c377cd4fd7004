#pragma once

// The trace drawing's arithmetic as the rest of the drawing uses it: the baseline's copy of
// the one source that every instruction set builds (TraceKernelSource.h), one row at a time.
namespace tidewell::traceKernels::baseline
{
inline constexpr int rowsAtOnce = 1;
inline constexpr bool shufflesBytes = false; // SSE2 alone on x86
} // namespace tidewell::traceKernels::baseline

#define TIDEWELL_TRACE_TARGET baseline
#include "editor/traces/TraceKernelSource.h"
#undef TIDEWELL_TRACE_TARGET

namespace tidewell::traceKernels::baseline
{
// Moving lanes about, as the rest of the drawing does.

inline traceLanes::Lanes splat (float value) noexcept
{
    return traceLanes::Lanes {} + value;
}

/** Four neighbouring values of an array, which need not be aligned for a vector. */
template <typename Vector, typename Value>
Vector load (const Value* from) noexcept
{
    Vector lanes;
    std::memcpy (&lanes, from, sizeof (lanes));
    return lanes;
}

template <typename Vector, typename Value>
void store (Value* to, Vector lanes) noexcept
{
    std::memcpy (to, &lanes, sizeof (lanes));
}
} // namespace tidewell::traceKernels::baseline

namespace tidewell
{
namespace traceArithmetic = traceKernels::baseline;
} // namespace tidewell
