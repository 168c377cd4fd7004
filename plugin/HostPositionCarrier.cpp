#include "plugin/HostPositionCarrier.h"

#include <algorithm>

namespace tidewell
{
HostPosition HostPositionCarrier::startBlock (const std::optional<HostPosition>& given, int numSamples) noexcept
{
    if (given)
    {
        last = given;
        samplesSinceGiven = 0;
    }

    if (! last)
        return {};

    auto position = *last;

    // From where the host last gave it, in one step, so that rounding never accumulates.
    if (position.hasQuarterNotes)
        position.quarterNotes += static_cast<double> (samplesSinceGiven) * position.quarterNotesPerSample;

    samplesSinceGiven += std::max (0, numSamples);
    return position;
}
} // namespace tidewell
