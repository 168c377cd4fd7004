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
    double encoderHeadroomDb = 0.0; // the limiter starts this far down, where a lossy encoder's peaks will rise
};

constexpr double lowestTargetLufs = -70.0, highestTargetLufs = -5.0;
constexpr double lowestCeilingDb = -30.0, highestCeilingDb = 0.0;
constexpr double defaultCeilingDb = -1.0; // with --loudness and no --true-peak

/** How much louder a mono signal reads played as dual mono (both channels): 10 log10 2 dB. */
constexpr double dualMonoDb = 3.0102999566398120;

/** The named targets, in the order --help lists them. */
const NamedLoudnessTarget* namedTargetsBegin() noexcept;
const NamedLoudnessTarget* namedTargetsEnd() noexcept;

/** The named target called `name`, or nothing. */
const NamedLoudnessTarget* findNamedTarget (const std::string& name) noexcept;

/** One line per named target, for --help. */
std::string namedTargetListing();
} // namespace tidewell::render
