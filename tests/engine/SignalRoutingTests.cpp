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
