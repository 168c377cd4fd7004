/*
 * Takes an engine block's start from the host, keeps the followed-on start where the two nearly
 * agree, and stores what the next call compares against.
 */
#include "engine/BlockBeatClock.h"

#include <cmath>

namespace tidewell
{
BlockBeat BlockBeatClock::startBlock (const HostPosition& host, int samplesIntoHostBlock, int blockSamples) noexcept
{
    if (! host.hasQuarterNotes || ! std::isfinite (host.quarterNotes))
    {
        following = false;
        return {};
    }

    const auto perSample = std::isfinite (host.quarterNotesPerSample) ? host.quarterNotesPerSample : 0.0;
    BlockBeat beat { host.quarterNotes + samplesIntoHostBlock * perSample, perSample };

    // At 120 bpm and 48 kHz a tick of 1/1920 is 12.5 samples, so the tick term decides; at tempo 0
    // it is the whole tolerance.
    if (following && std::abs (beat.position - expectedStart) <= roundingSamples * std::abs (perSample) + hostTickQuarterNotes)
        beat.position = expectedStart;
    else if (std::abs (beat.position) < 1.0e15 / quarterNoteSteps)
        beat.position = std::round (beat.position * quarterNoteSteps) / quarterNoteSteps;

    following = true;
    lastStart = beat.position;
    lastPerSample = perSample;
    expectedStart = beat.position + blockSamples * perSample;
    return beat;
}
} // namespace tidewell
