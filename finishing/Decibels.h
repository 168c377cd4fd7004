#pragma once

#include <cmath>

namespace tidewell::render
{
/** A level in dB as a linear amplitude gain. */
inline double gainFromDecibels (double db) { return std::pow (10.0, db / 20.0); }

/** A linear amplitude gain (or magnitude) in dB: -inf for silence. */
inline double decibelsFromGain (double gain) { return 20.0 * std::log10 (gain); }
} // namespace tidewell::render
