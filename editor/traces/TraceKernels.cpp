// The baseline's kernels, and the one place that asks the machine which it can run.
#include "editor/traces/TraceKernels.h"

#include "editor/traces/TraceArithmetic.h"

namespace tidewell::traceKernels
{
const Table& baselineKernels() noexcept
{
    static constexpr Table kernels { &baseline::blendLines };
    return kernels;
}

const Table& kernelsForThisMachine() noexcept
{
    static const Table& chosen = []() -> const Table& {
#if TIDEWELL_TRACE_AVX2_KERNELS // the x86 builds, which carry TraceKernels_avx2.cpp (editor/CMakeLists.txt)
        if (__builtin_cpu_supports ("avx2"))
            return avx2Kernels();
#endif
        return baselineKernels();
    }();

    return chosen;
}
} // namespace tidewell::traceKernels
