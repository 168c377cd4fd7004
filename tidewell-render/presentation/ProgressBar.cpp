/*
 * Turns running frame counts into two outputs with separate time limits: a progress message for
 * one descriptor shared by all bars in the process, and a bar redrawn in place on standard error.
 * The caller passes the total done so far to update, not the step since the last call. At the end,
 * finish draws once more regardless of the time limit and ends the line.
 */
#include "tidewell-render/presentation/ProgressBar.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace tidewell::render
{
namespace
{
constexpr int barWidth = 40;
constexpr auto redrawInterval = std::chrono::milliseconds (100);
constexpr auto reportInterval = std::chrono::milliseconds (200);
int reportDescriptor = -1;
} // namespace

// A length of zero counts as one frame, so the fractions never divide by zero. At 48000 Hz the bar
// needs more than 240000 frames to show.
ProgressBar::ProgressBar (std::int64_t totalFrames, double sampleRate, bool allowed, RunStage runStage)
    : total (std::max<std::int64_t> (1, totalFrames)), rate (sampleRate),
      shown (allowed && ::isatty (STDERR_FILENO) && static_cast<double> (totalFrames) / sampleRate > minimumSeconds),
      stage (runStage)
{
}

void ProgressBar::reportTo (int descriptor) noexcept { reportDescriptor = descriptor; }

void ProgressBar::update (std::int64_t framesDone)
{
    const auto now = std::chrono::steady_clock::now();

    if (reportDescriptor >= 0 && now - lastReport >= reportInterval)
    {
        lastReport = now;
        const auto message = progressMessage (stage, static_cast<double> (framesDone) / static_cast<double> (total));
        [[maybe_unused]] const auto written = ::write (reportDescriptor, message.data(), message.size());
    }

    if (! shown)
        return;

    if (now - lastDraw < redrawInterval)
        return;

    lastDraw = now;
    draw (framesDone);
}

void ProgressBar::draw (std::int64_t framesDone)
{
    // The clamp keeps both string lengths below from going negative when framesDone overshoots the
    // total.
    const auto fraction = std::clamp (static_cast<double> (framesDone) / static_cast<double> (total), 0.0, 1.0);
    // Truncated, so 99.9% fills 39 of 40 cells.
    const auto filled = static_cast<int> (fraction * barWidth);
    const std::string bar = std::string (static_cast<std::size_t> (filled), '#') + std::string (static_cast<std::size_t> (barWidth - filled), '-');

    std::fprintf (stderr, "\r[%s] %3d%%  %.0f s of %.0f s", bar.c_str(), static_cast<int> (fraction * 100.0),
                  static_cast<double> (framesDone) / rate, static_cast<double> (total) / rate);
    std::fflush (stderr);
}

void ProgressBar::finish()
{
    if (! shown)
        return;

    draw (total);
    std::fprintf (stderr, "\n");
    std::fflush (stderr);
}
} // namespace tidewell::render
