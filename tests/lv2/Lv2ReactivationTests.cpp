// A host deactivates and activates an LV2 plug-in around a change of configuration or when the
// user switches it off and on; the plug-in starts again from its initial state, as the format
// asks, and the audio that follows must not start with a click.
#include "LilvHost.h"
#include "ReferenceParameters.h"
#include "tests/support/ReactivationFadeIn.h"

#include <gtest/gtest.h>

#include <cmath>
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

        const auto latency = expectedLatencyFor (sampleRateHz);
        tidewell::test::expectFadeInAfterTheLatencysSilence (after, latency, blockSize, sampleRateHz, toneHz, toneLevel);
    }
}
