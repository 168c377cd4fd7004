// The rows a picture's traces reach: the band a tick repaints.
#include "editor/traces/TracePicture.h"

#include <algorithm>
#include <cmath>

namespace tidewell
{
juce::Range<int> TracePicture::rowsCovered() const noexcept
{
    if (count == 0)
        return {};

    const auto reach = traces::lineLayers[traces::widestLineLayer].width * 0.5f;
    auto top = traces::bottom;
    auto bottom = traces::top;

    for (size_t i = 0; i < static_cast<size_t> (count); ++i)
    {
        const auto& trace = traces[i];
        const auto [highest, lowest] = std::minmax_element (trace.y.begin(), trace.y.end());
        top = std::min (top, *highest - reach);
        bottom = std::max (bottom, *lowest + reach);

        if (trace.fillAlpha > 0.0f)
        {
            top = std::min (top, trace.fillBaseY);
            bottom = std::max (bottom, trace.fillBaseY);
        }
    }

    // One pixel more each way for the antialiased ends and the rounding to device pixels.
    const auto first = static_cast<int> (std::floor (std::clamp (top, traces::top, traces::bottom))) - 1;
    const auto end = static_cast<int> (std::ceil (std::clamp (bottom, traces::top, traces::bottom))) + 1;
    const auto screenTop = static_cast<int> (traces::top);
    const auto screenBottom = static_cast<int> (traces::bottom);
    return { std::clamp (first, screenTop, screenBottom), std::clamp (end, screenTop, screenBottom) };
}
} // namespace tidewell
