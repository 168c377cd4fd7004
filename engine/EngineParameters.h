#pragma once

#include "engine/ParameterTable.h"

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

/** Where the block starts in the host's timeline. */
struct HostPosition
{
    bool hasQuarterNotes = false;
    double quarterNotes = 0.0;
    /** Gives an engine block that starts inside the host block its own position; 0 when the
        host gives no tempo or its transport is stopped. */
    double quarterNotesPerSample = 0.0;
};
} // namespace tidewell
