#pragma once

#include <sstream>
#include <string>

namespace tidewell::render
{
/** BS.1770's gating as the loudness meters apply it: 400 ms blocks, and a loudness only when at
    least one block is above the absolute gate, so shorter or quieter signals have none. The
    forecast of the limiter's loudness files its blocks by the same gates. */
constexpr double shortestMeasurableSeconds = 0.4, absoluteGateLufs = -70.0;
constexpr double relativeGateLu = -10.0; // below the mean of the blocks above the absolute gate

/** "0.4 s above -70 LUFS", for messages. */
inline std::string measurableDescription()
{
    std::ostringstream text;
    text << shortestMeasurableSeconds << " s above " << absoluteGateLufs << " LUFS";
    return text.str();
}
} // namespace tidewell::render
