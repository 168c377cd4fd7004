#pragma once

#include "engine/EngineParameters.h"

namespace tidewell
{
/** Where an engine block starts on the beat, and how fast the beat moves. */
struct BlockBeat
{
    /** Beat position used when the host gives none. */
    static constexpr double noPosition = 999.0;

    double position = noPosition; // quarter notes
    double quarterNotesPerSample = 0.0;
};

/** Gives each engine block its place on the beat. An engine block may start anywhere in a
    host block, and a host that sends its position with every block rounds it its own way,
    so the start worked out from the host differs in the last bits with the host's block
    length, and some hosts give the beat rounded to ticks (Ardour: 1/1920 quarter note). Where
    it agrees with the start that follows on from the previous engine block to within that
    rounding, the followed-on start is kept: blocks fall on the same beat positions however
    the host slices the audio. A real move (a locate, a loop, a tempo the host
    corrects) is taken from the host at once, rounded to a fine grid of the beat, so that a
    place the host names by different sums (from another block start, carried on, with the
    latency added) is one number. */
class BlockBeatClock
{
public:
    /** The coarsest tick a host rounds its beat to (Ardour's); disagreements up to one are
        rounding, not a move. */
    static constexpr double hostTickQuarterNotes = 1.0 / 1920.0;

    /** Forgets the previous block: the next one starts where the host says. */
    void reset() noexcept { following = false; }

    /** For an engine block of blockSamples that starts samplesIntoHostBlock into a host
        block which starts at host. */
    BlockBeat startBlock (const HostPosition& host, int samplesIntoHostBlock, int blockSamples) noexcept;

    /** The block that startBlock began ended after blockSamples, earlier than it said: the
        next one follows on from there. */
    void endBlockEarly (int blockSamples) noexcept { expectedStart = lastStart + blockSamples * lastPerSample; }

private:
    /** Disagreements up to this share of a sample are rounding, not a move. */
    static constexpr double roundingSamples = 0.01;
    /** The grid a start taken from the host is rounded to: 2^-30 quarter notes, far below a
        sample at any tempo, far above the rounding of a double near the start of a song. */
    static constexpr double quarterNoteSteps = 1073741824.0;

    double expectedStart = 0.0; // quarter notes
    double lastStart = 0.0;
    double lastPerSample = 0.0;
    bool following = false;
};
} // namespace tidewell
