#pragma once

#include <optional>
#include <string>

namespace tidewell::render
{
/** A delivery standard's loudness and true-peak ceiling, by the name --loudness takes. */
struct NamedLoudnessTarget
{
    const char* name;
    double loudnessLufs, truePeakDb;
    const char* usedFor;
};

/** What the finished file must meet: an integrated loudness (absent: leveled loudness kept)
    and a true-peak ceiling. */
struct FinishingTarget
{
    std::optional<double> loudnessLufs;
    double truePeakDb = 0.0;
};

constexpr double lowestTargetLufs = -70.0, highestTargetLufs = -5.0;
constexpr double lowestCeilingDb = -30.0, highestCeilingDb = 0.0;
constexpr double defaultCeilingDb = -1.0; // with --loudness and no --true-peak

/** The named targets, in the order --help lists them. */
const NamedLoudnessTarget* namedTargetsBegin() noexcept;
const NamedLoudnessTarget* namedTargetsEnd() noexcept;

/** The named target called `name`, or nothing. */
const NamedLoudnessTarget* findNamedTarget (const std::string& name) noexcept;

/** One line per named target, for --help. */
std::string namedTargetListing();
} // namespace tidewell::render
