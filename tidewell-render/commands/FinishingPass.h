#pragma once

#include "finishing/LoudnessMeter.h"
#include "finishing/LoudnessTargets.h"
#include "finishing/TruePeakLimiter.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tidewell::render
{
class LimitingForecast;
class ProgressBar;
class SoundFileWriter;

/** What finishing did to a leveled file. */
struct FinishingResult
{
    Loudness finished; // the written file, as written (a lossy one as it decodes)
    double gainDb = 0.0; // the gain applied before the limiter
    bool loudnessReached = false; // the target loudness is met within the tolerance
    TruePeakLimiter::Statistics limiter;
    int passes = 0;
    std::vector<float> limiterReductionDb; // the largest reduction in each 100 ms, for the plot
    std::vector<float> finishedLevelsDb; // the written file's 400 ms levels, one each 100 ms, for the plot
};

/** Opens a fresh writer on the final file's temporary path; called once per pass. */
using WriterFactory = std::function<std::unique_ptr<SoundFileWriter>()>;

/** The second pass: reads the leveled 32-bit float file, applies the gain that brings its
    loudness to the target, limits its true peak, dithers when the output has `ditherBits`
    (0: none) and writes and measures the result. The gain is aimed with the forecast of what
    the limiter will take, when there is one; if the written loudness still misses the target
    by more than the tolerance, or the measured true peak passes the ceiling, it corrects the
    gain or the limiter's ceiling and writes again from the leveled file. Memory is bounded
    whatever the file's length. A lossy file is decoded after each pass and measured as it
    decodes, so the targets hold in the file as delivered. */
FinishingResult finishLeveledFile (const std::string& leveledPath, const Loudness& leveled, const FinishingTarget& target,
                                   const LimitingForecast* forecast, const WriterFactory& openWriter, int ditherBits,
                                   ProgressBar* progress);

/** How far off the target loudness a finished file may be before the gain is corrected. */
constexpr double loudnessToleranceLu = 0.1;
} // namespace tidewell::render
