#include "engine/BlockBeatClock.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using tidewell::BlockBeatClock;
using tidewell::HostPosition;

constexpr double perSample = 120.0 / (60.0 * 48000.0); // 120 BPM at 48 kHz
constexpr double tick = 1.0 / 1920.0;

double inTicks (double quarterNotes) { return std::round (quarterNotes / tick) * tick; }
HostPosition at (double quarterNotes) { return { true, quarterNotes, perSample }; }
} // namespace

/** A host that rounds its beat to ticks gives each block a beat up to half a tick off the one
    the blocks before lead to: the blocks keep the beat they follow on to. A real move, or the
    end of a shorter block, is taken as it is. */
TEST (BlockBeatClock, FollowsOnThroughAHostsRoundedBeatAndTakesARealMove)
{
    const struct
    {
        HostPosition host;
        int blockSamples;
        bool endsEarlyAfter; // ends after half its length
        double expected;
    } blocks[] = {
        { at (1.0), 512, false, 1.0 },
        { at (inTicks (1.0 + 512 * perSample)), 512, false, 1.0 + 512 * perSample }, // rounded: followed on
        { at (inTicks (1.0 + 1024 * perSample)), 512, true, 1.0 + 1024 * perSample },
        { at (inTicks (1.0 + 1280 * perSample)), 512, false, 1.0 + 1280 * perSample }, // on from the shorter block
        { at (8.0), 512, false, 8.0 }, // a locate
        { at (8.0 + 512 * perSample + 3 * tick), 512, false, 8.0 + 512 * perSample + 3 * tick }, // three ticks: a move
    };

    BlockBeatClock clock;

    for (const auto& block : blocks)
    {
        const auto beat = clock.startBlock (block.host, 0, block.blockSamples);
        EXPECT_NEAR (beat.position, block.expected, 1.0e-9) << "block " << (&block - blocks);

        if (block.endsEarlyAfter)
            clock.endBlockEarly (block.blockSamples / 2);
    }
}
