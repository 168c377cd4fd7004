#pragma once

#include "engine/EngineParameters.h"

#include <cstdint>
#include <optional>

namespace tidewell
{
/** What the host says about one block: the position as the plug-in takes it (a place on the
    timeline only while the transport plays), the time it named whether it plays or not, and
    the tempo's rate even while it stands. */
struct HostReading
{
    HostPosition position;
    std::optional<std::int64_t> namedTime;
    double tempoQuarterNotesPerSample = 0.0;
};

/** Keeps the host's position running across the blocks in which the host says nothing.
    Some hosts (LV2 hosts as a rule) send the transport only when it changes: at a start, a
    locate, a loop or a tempo change, and expect the plug-in to carry it on from there. A
    carried position moves on by the samples run since the host last gave one, at the speed
    it gave, on the beat and on the timeline (neither while the transport is stopped); a host
    that sends its position with every block replaces it every block.

    Two things hosts do before a bounce from the start are read as the timeline they are.
    A time that moves on by exactly the samples run while the host calls the transport
    stopped is a pre-roll (Ardour's LV2 latency pre-roll): the timeline runs, at the tempo.
    A playing transport whose time stands still from one block to the next names no place
    (the framework's VST3 wrapper gives every time before the timeline's start as 0): the
    position before, beat and all, is carried on. And playing before the timeline's start,
    a beat within a host's tick of the time at the tempo is that (Ardour rounds its VST3 beat
    to ticks). */
class HostPositionCarrier
{
public:
    /** Forgets the last position the host gave. */
    void reset() noexcept
    {
        last.reset();
        lastNamedTime.reset();
    }

    /** The position for a block of numSamples: what the host gave for it, or (given nothing)
        the last one carried on to where this block starts. */
    HostPosition startBlock (const std::optional<HostReading>& given, int numSamples) noexcept;

    /** The same for a host that names a time only while it plays. */
    HostPosition startBlock (const std::optional<HostPosition>& given, int numSamples) noexcept;

private:
    std::optional<HostPosition> last;
    std::optional<std::int64_t> lastNamedTime; // the timeline as the host last named it
    std::int64_t samplesSinceGiven = 0;
};
} // namespace tidewell
