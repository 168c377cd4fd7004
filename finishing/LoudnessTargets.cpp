/*
 * Holds the fixed table of delivery targets and serves it as a range, by exact, case-sensitive
 * name and as help text. The pointers handed out refer to static storage, so callers never free
 * them.
 */
#include "finishing/LoudnessTargets.h"

#include <cstdio>
#include <iterator>

namespace tidewell::render
{
namespace
{
constexpr NamedLoudnessTarget namedTargets[] = {
    { "podcast", -16.0, -1.0, "podcasts and spoken word" },
    { "ebu-r128", -23.0, -1.0, "European broadcast (EBU R 128)" },
    { "atsc-a85", -24.0, -2.0, "US broadcast (ATSC A/85)" },
    { "streaming", -14.0, -1.0, "music streaming services" },
};
} // namespace

const NamedLoudnessTarget* namedTargetsBegin() noexcept { return std::begin (namedTargets); }
const NamedLoudnessTarget* namedTargetsEnd() noexcept { return std::end (namedTargets); }

const NamedLoudnessTarget* findNamedTarget (const std::string& name) noexcept
{
    for (const auto& target : namedTargets)
        if (name == target.name)
            return &target;

    return nullptr;
}

std::string namedTargetListing()
{
    std::string text;

    for (const auto& target : namedTargets)
    {
        char line[160];
        // A line holds at most 159 characters, and a longer one would lose its newline. %.0f
        // rounds, so a fractional level would be listed as a whole number.
        std::snprintf (line, sizeof (line), "                         %-10s %5.0f LUFS, %4.0f dBTP  %s\n", target.name,
                       target.loudnessLufs, target.truePeakDb, target.usedFor);
        text += line;
    }

    return text;
}
} // namespace tidewell::render
