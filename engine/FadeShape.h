#pragma once

namespace tidewell::fade
{
/** The engine's fade shape from 0 to 1 as t goes from 0 to 1: its slope is zero at both ends,
    so a fade itself adds no edge. */
inline float smoothstep (float t) noexcept { return t * t * (3.0f - 2.0f * t); }
} // namespace tidewell::fade
