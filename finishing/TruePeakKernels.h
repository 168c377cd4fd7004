#pragma once

// Plain types only: TruePeakKernels_avx2.cpp includes this, and an inline function from here
// built for AVX2 could be shared with machines without it.
namespace tidewell::render::truePeakKernels
{
constexpr int tapsPerPhase = 12, oversampling = 4;
constexpr int centreTap = tapsPerPhase / 2 - 1; // phase 0's one tap, on the input sample

/** The interpolation filter's coefficients: taps[phase][tap], tap 0 the oldest input frame. */
struct PhaseTaps
{
    float taps[oversampling][tapsPerPhase];
};

/** The true peaks of `frames` frames of one channel, from a row holding the tapsPerPhase - 1
    frames before them and then them (and a few frames of room after). */
using Kernel = void (*) (const float* line, int frames, float* peaks, const PhaseTaps& taps) noexcept;

/** How many frames one kernel call works out at once, and the kernel itself. */
struct Choice
{
    Kernel kernel;
    int lanes;
};

/** Four frames at once, as every machine runs it. */
Choice baseline() noexcept;

/** Eight frames at once with AVX2 (TruePeakKernels_avx2.cpp, built on x86 alone). */
Choice avx2() noexcept;

/** The widest this machine runs, asked once. */
Choice forThisMachine() noexcept;
} // namespace tidewell::render::truePeakKernels
