#pragma once

#include <algorithm>
#include <cmath>

namespace tidewell::test
{
/** A linear level in dB, with silence read as -180 dB rather than minus infinity. */
inline float decibels (float linear) { return 20.0f * std::log10 (std::max (linear, 1.0e-9f)); }
} // namespace tidewell::test
