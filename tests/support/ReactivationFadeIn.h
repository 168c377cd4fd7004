#pragma once

// What a plug-in's output must show after it is deactivated and activated again while a
// tone plays, the same whichever host or format re-activated it.
#include "tests/support/ClickMetric.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <numbers>
#include <vector>

namespace tidewell::test
{
/** The output after the re-activation is silent for the latency (the delay starts again
    empty) and then fades the tone back in: no sample-to-sample step beyond 1.5 times the
    tone's own steepest slope, no frame carrying a click above 2 kHz. */
inline void expectFadeInAfterTheLatencysSilence (const std::vector<float>& after, int latency, int blockSize, double sampleRateHz,
                                                 double toneHz, float toneLevel)
{
    auto loudestInTheSilence = 0.0f, peak = 0.0f, largestStep = 0.0f;

    for (std::size_t i = 0; i < after.size(); ++i)
    {
        if (static_cast<int> (i) < latency)
            loudestInTheSilence = std::max (loudestInTheSilence, std::abs (after[i]));

        peak = std::max (peak, std::abs (after[i]));

        if (i > 0)
            largestStep = std::max (largestStep, std::abs (after[i] - after[i - 1]));
    }

    const auto steepestSlope = peak * static_cast<float> (2.0 * std::numbers::pi * toneHz / sampleRateHz);
    const auto clickDb = worstHighBandShareDb (after.data(), static_cast<int> (after.size()), sampleRateHz, 0);
    std::cout << "block " << blockSize << ": largest step " << largestStep / steepestSlope << " times the tone's steepest slope, worst frame above 2 kHz " << clickDb << " dB\n";

    EXPECT_EQ (loudestInTheSilence, 0.0f) << "the delay starts again empty";
    EXPECT_GT (peak, 0.5f * toneLevel) << "the tone comes back";
    EXPECT_LE (largestStep, 1.5f * steepestSlope);
    EXPECT_LE (clickDb, -50.0f);
}
} // namespace tidewell::test
