/*
 * Checks the wording and figures of the printed summary by searching it for expected pieces. One
 * finishing result is summarised twice: first as a normal run, then changed to stand for silent
 * input. Column positions are mostly left open, except where a piece includes its padding.
 */
#include "tidewell-render/presentation/Summary.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace
{
using namespace tidewell::render;

// Rounds the expected figures with printf's rules, so -16.04 is looked for as "-16.0".
std::string oneDecimal (double value)
{
    char text[32];
    std::snprintf (text, sizeof (text), "%.1f", value);
    return text;
}

bool contains (const std::string& text, const std::string& part) { return text.find (part) != std::string::npos; }

TEST (Summary, AFigureThatCouldNotBeMeasuredShowsAsADash)
{
    EXPECT_EQ (loudnessText (std::nullopt, "LUFS"), "- LUFS");
    EXPECT_EQ (loudnessText (-16.04, "LUFS"), oneDecimal (-16.04) + " LUFS");
    EXPECT_EQ (loudnessText (7.96, "LU"), oneDecimal (7.96) + " LU");
}

TEST (Summary, TheFinishingLinesGiveEveryFileItsFiguresAndTheTarget)
{
    // The first three numbers of each set are looked for below; the fourth is not. The
    // default-made silent set stands for input with nothing to measure.
    Loudness input { -21.37, 9.12, -0.42, -0.5 }, leveled { -30.61, 6.04, -6.33, -6.4 }, silent {};
    FinishingResult finishing;
    finishing.finished = { -16.02, 5.51, -1.13, -1.2 };
    finishing.gainDb = 14.59;
    finishing.limiter.largestReductionDb = 3.26;
    // 25 of 1000 frames gives the "2.5% of the time" expected below.
    finishing.limiter.framesReducedOverOneDb = 25;
    finishing.limiter.frames = 1000;
    finishing.loudnessReached = true;
    finishing.passes = 1;

    const auto text = finishingSummary (input, leveled, { -16.0, -1.0 }, finishing);

    for (const auto value : { -21.37, -30.61, -16.02, 9.12, 6.04, 5.51, -0.42, -6.33, -1.13 })
        EXPECT_TRUE (contains (text, oneDecimal (value))) << value << "\n"
                                                          << text;

    for (const auto* shown : { "(target -16.0)", "(ceiling -1.0)", "+14.6 dB", "largest reduction 3.3 dB, more than 1 dB 2.5% of the time" })
        EXPECT_TRUE (contains (text, shown)) << shown << "\n"
                                             << text;

    EXPECT_FALSE (contains (text, "passes")) << "one pass is not mentioned\n"
                                             << text;
    // With the loudness reached, no note may appear; the second summary expects one.
    EXPECT_FALSE (contains (text, "note")) << text;

    // Silence in: no loudness, no range, and a peak of minus infinity.
    finishing.loudnessReached = false;
    finishing.passes = 2;
    // Without a loudness target the line reads "(kept)" where the first summary gave the target.
    const auto quiet = finishingSummary (silent, silent, { std::nullopt, -1.0 }, finishing);

    for (const auto* shown : { "      -        -", "   -inf     -inf", "(kept)", "(2 passes)", "note" })
        EXPECT_TRUE (contains (quiet, shown)) << shown << "\n"
                                              << quiet;
}
} // namespace
