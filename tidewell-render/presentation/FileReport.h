#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tidewell::render
{
/** One file's row in the many-files table and report: what happened and what it measured. */
struct FileReport
{
    std::string file, output, status = "failed", error, note, tags; // tags: the names written, space-separated
    int exitCode = 0;
    std::optional<double> durationSeconds, loudnessIn, rangeIn, truePeakIn, loudnessOut, rangeOut, truePeakOut,
        gainDb, limiterLargestDb, limiterOverOneDbPercent, replayGainDb, passes, seconds,
        nonFiniteSamples, // input samples that were NaN or infinite, read as silence
        clampedSamples; // leveled samples the plug-in held at full scale

    /** One line of tab-separated name=value fields: how a render hands its row to the batch. */
    std::string toLine() const;
    static FileReport fromLine (const std::string& line);

    static std::string csvHeader();
    std::string csvRow() const;
    std::string jsonObject() const;
};

/** The rows as a table for the terminal. */
std::string reportTable (const std::vector<FileReport>& rows);
} // namespace tidewell::render
