#include "tidewell-render/presentation/Summary.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace
{
using namespace tidewell::render;

std::string oneDecimal (double value)
{
    char text[32];
    std::snprintf (text, sizeof (text), "%.1f", value);
    return text;
}

TEST (Summary, AFigureThatCouldNotBeMeasuredShowsAsADash)
{
    EXPECT_EQ (loudnessText (std::nullopt, "LUFS"), "- LUFS");
    EXPECT_EQ (loudnessText (-16.04, "LUFS"), oneDecimal (-16.04) + " LUFS");
    EXPECT_EQ (loudnessText (7.96, "LU"), oneDecimal (7.96) + " LU");
}

TEST (Summary, TheFinishingLinesGiveEveryFileItsFiguresAndTheTarget)
{
    Loudness input { -21.37, 9.12, -0.42, -0.5 }, leveled { -30.61, 6.04, -6.33, -6.4 }, silent {};
    FinishingResult finishing;
    finishing.finished = { -16.02, 5.51, -1.13, -1.2 };
    finishing.gainDb = 14.59;
    finishing.limiter.largestReductionDb = 3.26;
    finishing.limiter.framesReducedOverOneDb = 25;
    finishing.limiter.frames = 1000;
    finishing.loudnessReached = true;
    finishing.passes = 1;

    const auto text = finishingSummary (input, leveled, { -16.0, -1.0 }, finishing);

    for (const auto value : { -21.37, -30.61, -16.02, 9.12, 6.04, 5.51, -0.42, -6.33, -1.13 })
        EXPECT_NE (text.find (oneDecimal (value)), std::string::npos) << value << "\n"
                                                                      << text;

    EXPECT_NE (text.find ("(target -16.0)"), std::string::npos) << text;
    EXPECT_NE (text.find ("(ceiling -1.0)"), std::string::npos) << text;
    EXPECT_NE (text.find ("+14.6 dB"), std::string::npos) << text;
    EXPECT_NE (text.find ("largest reduction 3.3 dB, more than 1 dB 2.5% of the time"), std::string::npos) << text;
    EXPECT_EQ (text.find ("passes"), std::string::npos) << "one pass is not mentioned\n"
                                                        << text;
    EXPECT_EQ (text.find ("note"), std::string::npos) << text;

    // Silence in: no loudness, no range, and a peak of minus infinity.
    finishing.loudnessReached = false;
    finishing.passes = 2;
    const auto quiet = finishingSummary (silent, silent, { std::nullopt, -1.0 }, finishing);
    EXPECT_NE (quiet.find ("      -        -"), std::string::npos) << quiet;
    EXPECT_NE (quiet.find ("   -inf     -inf"), std::string::npos) << quiet;
    EXPECT_NE (quiet.find ("(kept)"), std::string::npos) << quiet;
    EXPECT_NE (quiet.find ("(2 passes)"), std::string::npos) << quiet;
    EXPECT_NE (quiet.find ("note"), std::string::npos) << quiet;
}
} // namespace
