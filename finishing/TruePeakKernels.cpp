// The baseline's kernel, and the one place that asks the machine which it can run.
#include "finishing/TruePeakKernels.h"

namespace tidewell::render::truePeakKernels::baselineTarget
{
constexpr int lanes = 4;
} // namespace tidewell::render::truePeakKernels::baselineTarget

#define TIDEWELL_TRUE_PEAK_TARGET baselineTarget
#include "finishing/TruePeakKernelSource.h"
#undef TIDEWELL_TRUE_PEAK_TARGET

namespace tidewell::render::truePeakKernels
{
Choice baseline() noexcept { return { &baselineTarget::peaksOf, baselineTarget::lanes }; }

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
