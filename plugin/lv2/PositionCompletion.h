#pragma once

#include <lv2/atom/atom.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace tidewell::lv2
{
/** Gives every time:Position the host sends a beat position, which is all the framework's LV2
    client reads the musical position from (time:beat). Some hosts send the bar and the beat in
    the bar instead (time:bar, time:barBeat, time:beatsPerBar, time:beatUnit, as Ardour does);
    from them, or failing them from time:frame and the tempo, this works out the position in
    quarter notes and adds it as time:beat, in the quarter notes that client takes it for.

    The completed sequence is a copy in a buffer made at instantiation: no allocation on the
    audio thread. A sequence that needs nothing passes as it is, and one too large for the
    buffer too (the position then lacks its beat, as without this). */
class PositionCompletion
{
public:
    /** capacityBytes: the largest sequence it copies. */
    PositionCompletion (const LV2_URID_Map& map, double sampleRateHz, std::size_t capacityBytes);

    /** The host's sequence, or a copy of it in which every position carries time:beat. */
    const LV2_Atom_Sequence* complete (const LV2_Atom_Sequence* host) noexcept;

    /** The quarter notes from the start of the timeline at the position object's time, when it
        lacks time:beat and says enough to work them out. */
    std::optional<double> missingQuarterNotes (const LV2_Atom_Object& position) const noexcept;

private:
    bool isPosition (const LV2_Atom& atom) const noexcept;
    std::optional<double> number (const LV2_Atom* atom) const noexcept;

    double sampleRate;
    std::vector<std::uint64_t> buffer; // 64-bit words keep the atoms aligned

    LV2_URID atomSequence, atomObject, atomBlank, atomInt, atomLong, atomFloat, atomDouble;
    LV2_URID timePosition, timeBeat, timeBar, timeBarBeat, timeBeatsPerBar, timeBeatUnit, timeFrame, timeBeatsPerMinute;
};
} // namespace tidewell::lv2
