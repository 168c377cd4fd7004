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

    /** The row as tab-separated name=value fields on one line (without its end), as a file's
        run hands it to the batch (WorkerMessages.h); absent figures are empty. */
    std::string fields() const;
    static FileReport fromFields (const std::string& fields);

    static std::string csvHeader();
    std::string csvRow() const;
    std::string jsonObject() const;
};

/** The rows as a table for the terminal. */
std::string reportTable (const std::vector<FileReport>& rows);
} // namespace tidewell::render
