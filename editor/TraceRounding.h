#pragma once

namespace tidewell::traceRounding
{
// Exact floor and ceiling for values well inside int's range, as the trace drawing's rows and
// samples are: std::floor and std::ceil cost several times more without SSE4.1's rounding.

inline int floorToInt (float value) noexcept
{
    const auto truncated = static_cast<int> (value);
    return truncated - (value < static_cast<float> (truncated) ? 1 : 0);
}

inline int ceilToInt (float value) noexcept
{
    const auto truncated = static_cast<int> (value);
    return truncated + (value > static_cast<float> (truncated) ? 1 : 0);
}
} // namespace tidewell::traceRounding
