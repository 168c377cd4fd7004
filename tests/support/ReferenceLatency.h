#pragma once

#include <cmath>

namespace tidewell::test
{
/** The engine's block, worked out on its own: 512 samples at 48 kHz, scaled with the rate
    and rounded. Its output leaves one engine block after its input arrives. */
inline int expectedEngineBlockFor (double sampleRateHz) { return static_cast<int> (std::lround (sampleRateHz * 512 / 48000.0)); }

/** The latency the plug-in reports: the look-ahead (472 samples at 48 kHz, scaled with the
    rate and truncated toward zero) plus one engine block. */
inline int expectedLatencyFor (double sampleRateHz)
{
    return static_cast<int> (sampleRateHz * 472 / 48000.0) + expectedEngineBlockFor (sampleRateHz);
}
} // namespace tidewell::test
