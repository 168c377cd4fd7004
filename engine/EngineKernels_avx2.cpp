// The kernels for machines with AVX2: the one file built with -mavx2 (engine/CMakeLists.txt),
// chosen by kernelsForThisMachine() only where the machine has it. It includes nothing but the
// kernel source and the plain types it shares with the other targets: code it pulls in from
// anywhere else would be built for AVX2 too, and could end up shared with machines without it.
#include "engine/EngineKernels.h"

namespace tidewell::engineKernels::avx2
{
constexpr int lanes = 8;
} // namespace tidewell::engineKernels::avx2

#define TIDEWELL_ENGINE_TARGET avx2
#include "engine/EngineKernelSource.h"
#undef TIDEWELL_ENGINE_TARGET

namespace tidewell::engineKernels
{
const Table& avx2Kernels() noexcept
{
    static constexpr Table kernels { &avx2::sumOlderPartitions, &avx2::filterFourStreams, &avx2::applyWithDePump, &avx2::swellAmounts, &avx2::interpolateInstants };
    return kernels;
}
} // namespace tidewell::engineKernels
