// The kernel for machines with AVX2: the one file built with -mavx2 (finishing/CMakeLists.txt),
// chosen by forThisMachine() only where the machine has it. It includes nothing but the kernel
// source and the plain types it shares with the baseline: code it pulled in from anywhere else
// would be built for AVX2 too, and could end up shared with machines without it.
#define TIDEWELL_TRUE_PEAK_TARGET avx2Target
#define TIDEWELL_TRUE_PEAK_LANES 8
#include "finishing/TruePeakKernelSource.h"

tidewell::render::truePeakKernels::Choice tidewell::render::truePeakKernels::avx2() noexcept { return avx2Target::choice; }
