#pragma once

#include "engine/EngineParameters.h"

#include <cstdint>
#include <optional>

namespace tidewell
{
/** Keeps the host's position running across the blocks in which the host says nothing.
    Some hosts (LV2 hosts as a rule) send the transport only when it changes: at a start, a
    locate, a loop or a tempo change, and expect the plug-in to carry it on from there. A
    carried position moves on by the samples run since the host last gave one, at the speed
    it gave, on the beat and on the timeline (neither while the transport is stopped); a host that sends its position with every
    block replaces it every block. */
class HostPositionCarrier
{
public:
    /** Forgets the last position the host gave. */
    void reset() noexcept { last.reset(); }

    /** The position for a block of numSamples: what the host gave for it, or (given nothing)
        the last one carried on to where this block starts. */
    HostPosition startBlock (const std::optional<HostPosition>& given, int numSamples) noexcept;

private:
    std::optional<HostPosition> last;
    std::int64_t samplesSinceGiven = 0;
    std::int64_t lastGivenTime = 0; // the timeline as the host last named it
};
} // namespace tidewell
