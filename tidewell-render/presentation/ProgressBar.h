#pragma once

#include "tidewell-render/commands/WorkerMessages.h"

#include <chrono>
#include <cstdint>

namespace tidewell::render
{
/** A one-line progress bar on standard error, redrawn at most ten times a second. Shown only
    when standard error is a terminal and the file is long enough for a wait to be felt. */
class ProgressBar
{
public:
    static constexpr double minimumSeconds = 5.0;

    ProgressBar (std::int64_t totalFrames, double sampleRate, bool allowed, RunStage runStage = RunStage::leveling);

    /** Sends progress messages (WorkerMessages.h) to this descriptor as well (the batch
        runner's pipe), whether or not a bar is drawn. */
    static void reportTo (int descriptor) noexcept;

    void update (std::int64_t framesDone);

    /** Draws the full bar and ends its line, so that the summary starts on a clean one. */
    void finish();

    bool isShown() const noexcept { return shown; }

private:
    void draw (std::int64_t framesDone);

    std::int64_t total;
    double rate;
    bool shown;
    RunStage stage;
    std::chrono::steady_clock::time_point lastDraw {}, lastReport {};
};
} // namespace tidewell::render
