/*
 * Predicts where the next block starts from this block's length and tempo, and a block without a
 * finite position breaks that chain.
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

    // At 0.00002 quarter notes per sample, differences up to 0.0000002 keep the prediction; a zero
    // tempo needs an exact match.
    if (following && std::abs (beat.position - expectedStart) <= roundingSamples * std::abs (perSample))
        beat.position = expectedStart;

    following = true;
    expectedStart = beat.position + blockSamples * perSample;
    return beat;
}
} // namespace tidewell
