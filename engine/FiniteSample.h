#pragma once

namespace tidewell
{
/** False for NaN and ±infinity. Written as arithmetic rather than std::isfinite so that
    loops over whole blocks stay branch-free and vectorise. */
inline bool isFiniteSample (float x) noexcept
{
    return x - x == 0.0f;
}
} // namespace tidewell
