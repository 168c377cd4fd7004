// A host deactivates and activates an LV2 plug-in around a change of configuration or when the
// user switches it off and on; the plug-in starts again from its initial state, as the format
// asks, and the audio that follows must not start with a click.
#include "LilvHost.h"
#include "ReferenceParameters.h"
#include "tests/support/ClickMetric.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <numbers>

using namespace tidewell::lv2test;

namespace
{
constexpr double sampleRateHz = 48000.0;
constexpr double toneHz = 220.0;
constexpr float toneLevel = 0.5f;

std::array<std::vector<float>, 2> tone (std::size_t samples, std::size_t from)
{
    std::array<std::vector<float>, 2> signal { std::vector<float> (samples), std::vector<float> (samples) };

    for (std::size_t i = 0; i < samples; ++i)
        signal[0][i] = signal[1][i] = toneLevel * static_cast<float> (std::sin (2.0 * std::numbers::pi * toneHz * static_cast<double> (from + i) / sampleRateHz));

    return signal;
}
} // namespace

/** Deactivated and activated again while a tone plays, the plug-in is silent for its latency
    (its delay starts again empty, as after a VST3 host's re-activation) and then fades the tone
    in: no step beyond 1.5 times the tone's steepest slope, no frame with a click above 2 kHz. */
TEST (Lv2Reactivation, OutputFadesInAfterTheLatencysSilence)
{
    for (const auto blockSize : { 64, 512, 2048 })
    {
        SCOPED_TRACE (blockSize);
        PluginInstance plugin (sampleRateHz, blockSize);
        plugin.process (tone (48000, 0), blockSize);
        plugin.deactivate();
        plugin.activate();
        const auto after = plugin.process (tone (24000, 48000), blockSize)[0];

        const auto latency = static_cast<std::size_t> (expectedLatencyFor (sampleRateHz));
        auto loudestInTheSilence = 0.0f, peak = 0.0f, largestStep = 0.0f;

        for (std::size_t i = 0; i < after.size(); ++i)
        {
            if (i < latency)
                loudestInTheSilence = std::max (loudestInTheSilence, std::abs (after[i]));

            peak = std::max (peak, std::abs (after[i]));

            if (i > 0)
                largestStep = std::max (largestStep, std::abs (after[i] - after[i - 1]));
        }

        const auto steepestSlope = peak * static_cast<float> (2.0 * std::numbers::pi * toneHz / sampleRateHz);
        const auto clickDb = tidewell::test::worstHighBandShareDb (after.data(), static_cast<int> (after.size()), sampleRateHz, 0);
        std::cout << "block " << blockSize << ": largest step " << largestStep / steepestSlope << " times the tone's steepest slope, worst frame above 2 kHz " << clickDb << " dB\n";

        EXPECT_EQ (loudestInTheSilence, 0.0f) << "the delay starts again empty";
        EXPECT_GT (peak, 0.5f * toneLevel) << "the tone comes back";
        EXPECT_LE (largestStep, 1.5f * steepestSlope);
        EXPECT_LE (clickDb, -50.0f);
    }
}
