#include "plugin/HostPositionCarrier.h"

#include "engine/BlockBeatClock.h"

#include <algorithm>
#include <cmath>

namespace tidewell
{
HostPosition HostPositionCarrier::startBlock (const std::optional<HostPosition>& given, int numSamples) noexcept
{
    if (! given)
        return startBlock (std::optional<HostReading> {}, numSamples);

    HostReading reading { *given, given->hasTimeline ? std::optional<std::int64_t> (given->timelineSamples) : std::nullopt, 0.0 };
    return startBlock (std::optional<HostReading> (reading), numSamples);
}

HostPosition HostPositionCarrier::startBlock (const std::optional<HostReading>& given, int numSamples) noexcept
{
    if (given)
    {
        auto position = given->position;
        const auto time = given->namedTime;
        const auto ranOn = last && time && lastNamedTime && samplesSinceGiven > 0;

        // A time of 0 at a beat not before the start is the timeline's start itself.
        const auto atTheStart = time && *time == 0 && position.hasQuarterNotes && position.quarterNotes >= 0.0;

        if (position.hasTimeline && ranOn && last->hasTimeline && *time == *lastNamedTime && ! atTheStart)
        {
            // Playing, and the time stands still: the position before, carried on.
            position = last->laterBy (samplesSinceGiven);
        }
        else if (! position.hasTimeline && ranOn && *time == *lastNamedTime + samplesSinceGiven)
        {
            // "Stopped", and the time runs with the samples: a pre-roll plays the timeline.
            position.hasTimeline = true;
            position.timelineSamples = *time;

            if (given->tempoQuarterNotesPerSample > 0.0)
            {
                position.quarterNotesPerSample = given->tempoQuarterNotesPerSample;

                // Before the timeline's start the host's beat says nothing (Ardour gives 0);
                // the first tempo holds there.
                if (*time < 0 || ! position.hasQuarterNotes)
                {
                    position.hasQuarterNotes = true;
                    position.quarterNotes = static_cast<double> (*time) * given->tempoQuarterNotesPerSample;
                }
            }
        }

        else if (position.hasTimeline && position.timelineSamples < 0 && position.hasQuarterNotes && position.quarterNotesPerSample > 0.0)
        {
            // Playing before the timeline's start (a latency pre-roll), the beat is the time
            // at the tempo; a host beat within one of its ticks of that is the same place,
            // rounded (Ardour gives its VST3 beat in ticks).
            const auto atTheTempo = static_cast<double> (position.timelineSamples) * position.quarterNotesPerSample;

            if (std::abs (position.quarterNotes - atTheTempo) <= BlockBeatClock::hostTickQuarterNotes)
                position.quarterNotes = atTheTempo;
        }

        lastNamedTime = time;
        last = position;
        samplesSinceGiven = 0;
    }

    if (! last)
        return {};

    // From where the host last gave it, in one step, so that rounding never accumulates.
    auto position = last->laterBy (samplesSinceGiven);

    samplesSinceGiven += std::max (0, numSamples);
    return position;
}
} // namespace tidewell
