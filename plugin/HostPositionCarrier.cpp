#include "plugin/HostPositionCarrier.h"

#include <algorithm>

namespace tidewell
{
HostPosition HostPositionCarrier::startBlock (const std::optional<HostPosition>& given, int numSamples) noexcept
{
    if (given)
    {
        auto position = *given;

        // A playing transport whose time stands still from one block to the next names no
        // place: the framework's VST3 wrapper gives every time before the timeline's start
        // as 0, which a host that compensates latency names at the start of a bounce.
        if (position.hasTimeline && last && last->hasTimeline && samplesSinceGiven > 0 && position.timelineSamples == lastGivenTime)
            position.timelineSamples = last->timelineSamples + samplesSinceGiven;
        else
            lastGivenTime = position.timelineSamples;

        last = position;
        samplesSinceGiven = 0;
    }

    if (! last)
        return {};

    // From where the host last gave it, in one step, so that rounding never accumulates.
    auto position = last->laterBy (samplesSinceGiven);

    samplesSinceGiven += std::max (0, numSamples);
    return position;
}
} // namespace tidewell
