#pragma once

#include <cstdint>

namespace tidewell::render
{
/** Triangular (TPDF) dither for a reduction to integer samples: the sum of two independent
    uniform values of one step each is added, and the result rounded to the nearest step, so
    the rounding error becomes noise independent of the signal. The samples come out on the
    integer grid, so the file writer's own conversion changes nothing. Deterministic: the
    same seed gives the same noise. */
class TpdfDither
{
public:
    /** `bits`: the integer depth the samples (full scale +-1) will be rounded to. */
    explicit TpdfDither (int bits, std::uint64_t seed = 0x9e3779b97f4a7c15ULL) noexcept;

    void apply (float* interleaved, int samples) noexcept;

private:
    float uniform() noexcept;

    float step, stepsPerUnit;
    std::uint64_t state;
};
} // namespace tidewell::render
