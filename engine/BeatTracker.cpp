#include "engine/BeatTracker.h"

#include <cmath>

namespace tidewell
{
void BeatTracker::prepare (double sampleRateHz) noexcept
{
    largestAbsorbedSamples = sampleRateHz * largestAbsorbedSeconds;
    reset();
}

BeatSpan BeatTracker::follow (double hostPosition, double quarterNotesPerSample, int numSamples) noexcept
{
    const BeatSpan host { hostPosition, quarterNotesPerSample };
    const auto hasTempo = quarterNotesPerSample > 0.0 && std::isfinite (quarterNotesPerSample) && std::isfinite (hostPosition);

    if (! hasTempo || numSamples <= 0)
    {
        following = false;
        return host;
    }

    // Only the place within the beat matters, so a loop or a seek by whole beats that lands
    // where the beat would have been anyway is no relocation.
    const auto blockLength = static_cast<double> (numSamples);
    const auto difference = hostPosition - expectedStart;
    const auto disagreement = difference - std::round (difference);
    const auto absorbed = following && std::abs (disagreement) <= largestAbsorbedSamples * quarterNotesPerSample;

    following = true;
    expectedStart = hostPosition + blockLength * quarterNotesPerSample;

    if (! absorbed)
        return host;

    // Starts where the last block ended and reaches the host's own position by the block's end.
    return { hostPosition - disagreement, quarterNotesPerSample + disagreement / blockLength };
}
} // namespace tidewell
