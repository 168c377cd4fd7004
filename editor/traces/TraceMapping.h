#pragma once

#include "editor/EditorLayout.h"
#include "editor/traces/TraceLook.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>

/** Where a history value lands on the trace screen (75, 200, 618 x 386 editor pixels). */
namespace tidewell::traces
{
inline constexpr float top = static_cast<float> (layout::traceScreen.y); // 200
inline constexpr float height = static_cast<float> (layout::traceScreen.height); // 386
inline constexpr float bottom = top + height; // 586
inline constexpr float left = static_cast<float> (layout::traceScreen.x); // 75
inline constexpr float right = left + static_cast<float> (layout::traceScreen.width); // 693
inline constexpr float centreY = static_cast<float> (layout::traceScreen.y + layout::traceScreen.height / 2); // 393

inline constexpr int historyLength = 256;
inline constexpr float floorDb = -60.0f; // the level traces' bottom edge

/** Entry k (0 = oldest) spreads the 256 entries from the left edge to the right edge. */
inline float xForEntry (int k) noexcept
{
    return left + static_cast<float> (k) * (static_cast<float> (layout::traceScreen.width) / static_cast<float> (historyLength - 1));
}

/** The distance between neighbouring entries, in device pixels at this many per editor pixel. */
inline float entryStep (float pixelScale) noexcept
{
    return (xForEntry (historyLength - 1) - xForEntry (0)) * pixelScale / static_cast<float> (historyLength - 1);
}

/** Levels in dB: -60 dBFS and below (and silence) on the bottom edge, 0 dBFS and above on the top. */
inline float levelY (float linearLevel) noexcept
{
    const auto db = linearLevel > 0.0f ? std::max (20.0f * std::log10 (linearLevel), floorDb) - floorDb : 0.0f;
    const auto proportion = std::clamp (db / -floorDb, 0.0f, 1.0f);
    return std::clamp (bottom - height * proportion, top, bottom);
}

/** Output minus input plus 0.25: equal levels on the centre line, +-0.25 at the edges. */
inline float deltaY (float delta) noexcept
{
    if (std::isnan (delta))
        return bottom;

    return std::clamp (bottom - 2.0f * height * delta, top, bottom);
}

/** 0 on the bottom edge, scale on the top edge. Values beyond the screen stay beyond it (the
    clip region cuts them), but within a bound that keeps the path's geometry finite. */
inline float linearY (float value, float scale) noexcept
{
    constexpr float farOff = 1.0e5f;
    const auto y = bottom - height * value / scale;

    if (std::isnan (y))
        return bottom;

    return std::clamp (y, top - farOff, bottom + farOff);
}

/** The guides' scale follows the Target knob (0..1): 1 up to the middle, then 0.75 rising to 6. */
inline float guideScale (double targetKnobValue) noexcept
{
    return targetKnobValue <= 0.5 ? 1.0f : static_cast<float> ((targetKnobValue - 0.5) * 5.25 * 2.0 + 0.75);
}

/** The height a fill ends at. */
inline constexpr float fillBaseY (FillBase base) noexcept
{
    return base == FillBase::centreLine ? centreY : (base == FillBase::bottomEdge ? bottom : 0.0f);
}

inline constexpr float gainScale = 2.0f; // unity gain on the centre line
inline constexpr float transientScale = 2.0f; // flux exactly at its threshold on the bottom edge

// Grid lines at these fractions of the height: -48, -36, -24, -12 and -6 dBFS on the level mapping.
inline constexpr float gridFractions[] = { 0.2f, 0.4f, 0.6f, 0.8f, 0.9f };
} // namespace tidewell::traces
