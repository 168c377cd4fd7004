/*
 * Adds triangular noise to samples in place and rounds them to the integer grid, drawing two
 * generator values per sample, so the noise depends on the order of samples across calls.
 */
#include "finishing/TpdfDither.h"

#include <algorithm>
#include <cmath>

namespace tidewell::render
{
// For 16 bits the step is 1/32768. A zero seed becomes 1 because xorshift can never leave zero.
TpdfDither::TpdfDither (int bits, std::uint64_t seed) noexcept
    : step (std::ldexp (1.0f, 1 - bits)), stepsPerUnit (std::ldexp (1.0f, bits - 1)), state (seed != 0 ? seed : 1)
{
}

float TpdfDither::uniform() noexcept
{
    // xorshift64*: fast, and plenty for noise.
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    const auto bits = (state * 0x2545f4914f6cdd1dULL) >> 40; // 24 random bits
    return static_cast<float> (bits) * (1.0f / 16777216.0f) - 0.5f;
}

void TpdfDither::apply (float* interleaved, int samples) noexcept
{
    // Positive full scale is one step short of 1, as in two's complement: 32767/32768 at 16 bits.
    const auto highest = 1.0f - step;

    for (int i = 0; i < samples; ++i)
    {
        const auto dithered = interleaved[i] + (uniform() + uniform()) * step;
        interleaved[i] = std::clamp (std::nearbyint (dithered * stepsPerUnit) * step, -1.0f, highest);
    }
}
} // namespace tidewell::render
