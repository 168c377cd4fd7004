#pragma once

#include "engine/ParameterTable.h"

#include <cstdint>

namespace tidewell
{
/** The host values the engine reads, read once per engine block from the processor: every
    knob as its plain 0..1 value, every switch already turned into on or off. The engine maps
    them to its own units itself (ParameterSnapshot). One member per KNOB and SWITCH row of the
    parameter table (engine/ParameterTable.h), with its default: a fresh instance's values. */
struct EngineParameters
{
#define TIDEWELL_KNOB_MEMBER(member, id, name, value) float member = value;
#define TIDEWELL_SWITCH_MEMBER(member, idName, id, name, on) bool member = on;
#define TIDEWELL_NOT_KEPT(idName, id, name, on)
    TIDEWELL_PARAMETERS (TIDEWELL_KNOB_MEMBER, TIDEWELL_SWITCH_MEMBER, TIDEWELL_NOT_KEPT)
#undef TIDEWELL_KNOB_MEMBER
#undef TIDEWELL_SWITCH_MEMBER
#undef TIDEWELL_NOT_KEPT
};

/** A toggle counts as on when its value is not ±0 (the sign bit is ignored). */
constexpr bool isToggleOn (float value) noexcept { return value != 0.0f; }

/** Where the engine reads the parameters when an engine block runs: a host that sends short
    blocks pays for reading them once per engine block, not once per host block. */
class ParameterSource
{
public:
    virtual EngineParameters read() const noexcept = 0;

protected:
    ~ParameterSource() = default;
};

/** Where the block starts in the host's timeline. Hosts that compensate latency name the
    time of the plug-in's output: the block's first output sample is heard at this place,
    and the input it holds is a latency later in the music (HostPosition::laterBy). */
struct HostPosition
{
    bool hasQuarterNotes = false;
    double quarterNotes = 0.0;
    /** Gives an engine block that starts inside the host block its own position; 0 when the
        host gives no tempo or its transport is stopped. */
    double quarterNotesPerSample = 0.0;
    /** While the transport plays: the block's place on the timeline, in samples. A stopped
        transport places nothing on the timeline, since what comes in is not played from it. */
    bool hasTimeline = false;
    std::int64_t timelineSamples = 0;

    /** The same place, samples later on the timeline (the beat moves only while it plays). */
    HostPosition laterBy (std::int64_t samples) const noexcept
    {
        auto later = *this;
        later.quarterNotes += static_cast<double> (samples) * quarterNotesPerSample;
        later.timelineSamples += hasTimeline ? samples : 0;
        return later;
    }
};
} // namespace tidewell
