#pragma once

#include "editor/traces/TraceMapping.h"

#include <array>

namespace tidewell
{
/** The trace display's ring histories, one value per refresh tick for each trace. All eight share
    writeIndex, which is the slot the next tick writes and so always the oldest entry. */
struct TraceHistories
{
    using History = std::array<float, traces::historyLength>;

    History inputHistory {};
    History outputHistory {};
    History detectorHistory {};
    History gainHistory {};
    History deltaHistory {};
    History thresholdHistory {};
    History differenceHistory {};
    History transientHistory {};
    int writeIndex = 0;

    /** The history a trace is drawn from. */
    const History& of (traces::Trace trace) const noexcept
    {
        switch (trace)
        {
            case traces::Trace::delta: return deltaHistory;
            case traces::Trace::input: return inputHistory;
            case traces::Trace::appliedGain: return gainHistory;
            case traces::Trace::detector: return detectorHistory;
            case traces::Trace::difference: return differenceHistory;
            case traces::Trace::threshold: return thresholdHistory;
            case traces::Trace::output: return outputHistory;
            case traces::Trace::transient: return transientHistory;
        }

        return inputHistory;
    }

    /** Entry k of a history, from 0 (oldest, left edge) to 255 (newest, right edge). */
    float entry (const History& history, int k) const noexcept
    {
        return history[static_cast<size_t> ((writeIndex + k) % traces::historyLength)];
    }
};
} // namespace tidewell
