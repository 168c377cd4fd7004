#pragma once

#include "editor/TraceMapping.h"

#include <array>

namespace tidewell
{
/** The editor's ring histories, one value per timer tick for each trace. All eight share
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

    /** Entry k of a history, from 0 (oldest, left edge) to 255 (newest, right edge). */
    float entry (const History& history, int k) const noexcept
    {
        return history[static_cast<size_t> ((writeIndex + k) % traces::historyLength)];
    }
};
} // namespace tidewell
