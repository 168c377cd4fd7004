// The baseline's kernels, and the one place that asks the machine which it can run.
#include "engine/EngineKernels.h"

namespace tidewell::engineKernels::baseline
{
constexpr int lanes = 4; // SSE2 alone on x86
} // namespace tidewell::engineKernels::baseline

#define TIDEWELL_ENGINE_TARGET baseline
#include "engine/EngineKernelSource.h"
#undef TIDEWELL_ENGINE_TARGET

namespace tidewell::engineKernels
{
const Table& baselineKernels() noexcept
{
    static constexpr Table kernels { &baseline::sumOlderPartitions, &baseline::filterFourStreams, &baseline::applyWithDePump, &baseline::swellAmounts, &baseline::interpolateInstants };
    return kernels;
}

const Table& kernelsForThisMachine() noexcept
{
    static const Table& chosen = []() -> const Table& {
#if TIDEWELL_ENGINE_AVX2_KERNELS // the x86 builds, which carry EngineKernels_avx2.cpp (engine/CMakeLists.txt)
        if (__builtin_cpu_supports ("avx2"))
            return avx2Kernels();
#endif
        return baselineKernels();
    }();

    return chosen;
}
} // namespace tidewell::engineKernels
