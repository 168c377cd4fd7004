// The kernels for machines with AVX2: the one file built with -mavx2 (editor/CMakeLists.txt),
// chosen by kernelsForThisMachine() only where the machine has it. It includes nothing but the
// kernel source and the plain types it shares with the other targets: code it pulls in from
// anywhere else would be built for AVX2 too, and could end up shared with machines without it.
#include "editor/traces/TraceKernels.h"

namespace tidewell::traceKernels::avx2
{
constexpr int rowsAtOnce = 2;
constexpr bool shufflesBytes = true;
} // namespace tidewell::traceKernels::avx2

#define TIDEWELL_TRACE_TARGET avx2
#include "editor/traces/TraceKernelSource.h"
#undef TIDEWELL_TRACE_TARGET

namespace tidewell::traceKernels
{
const Table& avx2Kernels() noexcept
{
    static constexpr Table kernels { &avx2::blendLines };
    return kernels;
}
} // namespace tidewell::traceKernels
