#pragma once

#include "editor/traces/TraceMapping.h"

#include <array>

namespace tidewell
{
/** What the trace screen shows: the shown traces in the order they are painted, each as the
    heights of its 256 points on the screen (editor pixels) and how it is drawn. Equal
    pictures paint equal pixels, so a tick whose picture equals the last one paints nothing. */
struct TracePicture
{
    static constexpr int maximumTraces = 8;

    struct Trace
    {
        juce::Colour colour;
        float fillAlpha = 0.0f; // 0 for a line with no fill
        float fillBaseY = 0.0f; // where the fill ends: the bottom edge or the centre line
        std::array<float, traces::historyLength> y {};

        bool operator== (const Trace&) const = default;
    };

    void clear() noexcept { count = 0; }

    /** The next trace to be painted, over those added before it. */
    Trace& add (juce::Colour colour, float fillAlpha = 0.0f, float fillBaseY = 0.0f) noexcept
    {
        auto& trace = traces[static_cast<size_t> (count++)];
        trace.colour = colour;
        trace.fillAlpha = fillAlpha;
        trace.fillBaseY = fillBaseY;
        return trace;
    }

    bool operator== (const TracePicture& other) const noexcept
    {
        if (count != other.count)
            return false;

        for (size_t i = 0; i < static_cast<size_t> (count); ++i)
            if (! (traces[i] == other.traces[i]))
                return false;

        return true;
    }

    /** The rows of the screen (editor pixels) that the lines, their glow and the fills touch,
        antialiased edges included; empty when no trace is shown. */
    juce::Range<int> rowsCovered() const noexcept;

    std::array<Trace, maximumTraces> traces {};
    int count = 0;
};
} // namespace tidewell
