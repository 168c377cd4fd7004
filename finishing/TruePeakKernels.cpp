// The baseline's kernel, and the one place that asks the machine which it can run.
#define TIDEWELL_TRUE_PEAK_TARGET baselineTarget
#define TIDEWELL_TRUE_PEAK_LANES 4
#include "finishing/TruePeakKernelSource.h"

namespace tidewell::render::truePeakKernels
{
Choice baseline() noexcept { return baselineTarget::choice; }

Choice forThisMachine() noexcept
{
    static const Choice chosen = [] {
#if TIDEWELL_TRUE_PEAK_AVX2_KERNEL // the x86 builds, which carry TruePeakKernels_avx2.cpp (finishing/CMakeLists.txt)
        if (__builtin_cpu_supports ("avx2"))
            return avx2();
#endif
        return baseline();
    }();

    return chosen;
}
} // namespace tidewell::render::truePeakKernels
