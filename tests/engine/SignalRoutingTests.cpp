#include "engine/SignalRouting.h"

#include <gtest/gtest.h>

#include <utility>

using namespace tidewell;

TEST (SignalRouting, LatencyAndDetectorDelayFollowRateAndLag)
{
    const std::pair<double, int> latencies[] = { { 48000.0, 472 }, { 44100.0, 433 }, { 88200.0, 867 }, { 96000.0, 944 }, { 192000.0, 1888 }, { 22050.0, 216 } };

    for (const auto& [rate, expected] : latencies)
        EXPECT_EQ (SignalRouting::latencySamplesFor (rate), expected) << rate;

    const std::pair<float, int> delays[] = { { 0.45f, 424 }, { 0.49f, 462 }, { 0.5f, 0 }, { 1.0f, 472 }, { 0.0f, 0 } };

    for (const auto& [lag, expected] : delays)
        EXPECT_EQ (SignalRouting::detectorDelayFor (lag, 472), expected) << lag;
}

/** d is whole samples at every rate; the shortfall is how much less than the same lag at
    48 kHz it lasts there, in samples (none at 48 kHz). */
TEST (SignalRouting, TheDetectorDelaysShortfallIsAgainstTheSameLagAt48kHz)
{
    for (const auto rate : { 48000.0, 44100.0, 88200.0, 96000.0 })
    {
        for (const auto lag : { 0.0f, 0.3f, 0.45f, 0.8f })
        {
            SignalRouting routing;
            routing.prepare (rate, 512);
            routing.updateDelays (lag, 0.5f);
            const auto at48kHz = static_cast<double> (SignalRouting::detectorDelayFor (lag, SignalRouting::referenceLatencySamples)) * rate / 48000.0;
            EXPECT_NEAR (routing.getDetectorDelayShortfallSamples(), at48kHz - routing.getDetectorDelaySamples(), 1.0e-9) << rate << " Hz, lag " << lag;

            if (rate == 48000.0)
            {
                EXPECT_EQ (routing.getDetectorDelayShortfallSamples(), 0.0) << lag;
            }

            // Reset, the routing is as prepare left it: no d applied, and nothing short of it.
            routing.reset();
            EXPECT_EQ (routing.getDetectorDelaySamples(), 0) << rate << " Hz, lag " << lag;
            EXPECT_EQ (routing.getDetectorDelayShortfallSamples(), 0.0) << rate << " Hz, lag " << lag;
        }
    }
}
