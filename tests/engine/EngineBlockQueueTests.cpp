/*
 * Drives the queue that gathers host samples into engine blocks and hands back earlier samples in
 * their place. Exchanging fills the current block up to its end at most; once it is full the
 * caller must begin the next one before more can be gathered. Block ends lie on a grid of 512
 * samples at 48 kHz, rounded to whole samples at other rates, so lengths vary while the delay
 * stays fixed. The tests follow that grid over long runs, after moves of the host position and
 * through random host blocks.
 */
#include "engine/EngineBlockQueue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

using tidewell::EngineBlockQueue;

namespace
{
/** The lengths of the next `count` blocks, each left as it was gathered. */
std::vector<int> nextBlockLengths (EngineBlockQueue& queue, int count)
{
    // Each call offers more samples than any tested block holds, and the queue takes only what the
    // block lacks, so one exchange fills one block. The last block is begun but left empty, which
    // lets the next call carry on from a block start.
    std::vector<int> lengths;
    std::vector<float> left (8192), right (8192);
    float* const io[] = { left.data(), right.data() };

    while (static_cast<int> (lengths.size()) < count)
    {
        queue.exchange (io, 0, 8192);

        if (queue.isFull())
        {
            lengths.push_back (queue.getBlockSamples());
            queue.beginNextBlock();
        }
    }

    return lengths;
}
} // namespace

TEST (EngineBlockQueue, BlocksEndOnTheGridOfTimeAtEveryRate)
{
    // Lengths are differences of rounded grid points, not rounded lengths. At 44.1 kHz the points
    // 470.4, 940.8, 1411.2 and 1881.6 round to 470, 941, 1411 and 1882, which gives 470, 471, 470,
    // 471.
    const struct
    {
        double sampleRate;
        std::vector<int> firstLengths;
        int longest;
    } cases[] = {
        { 48000.0, { 512, 512, 512, 512, 512 }, 512 },
        { 44100.0, { 470, 471, 470, 471, 470 }, 471 }, // 470.4 samples
        { 88200.0, { 941, 941, 940, 941, 941 }, 941 }, // 940.8
        { 22050.0, { 235, 235, 236, 235, 235 }, 236 }, // 235.2
        { 96000.0, { 1024, 1024, 1024, 1024, 1024 }, 1024 },
    };

    for (const auto& c : cases)
    {
        EngineBlockQueue queue;
        queue.prepare (2, c.sampleRate);
        // The delay is that of the longest block, even where the first one is shorter, so it can
        // stay constant while lengths alternate.
        EXPECT_EQ (queue.getDelaySamples(), c.longest) << c.sampleRate;
        EXPECT_EQ (EngineBlockQueue::longestBlockSamplesFor (c.sampleRate), c.longest) << c.sampleRate;
        EXPECT_EQ (nextBlockLengths (queue, 5), c.firstLengths) << c.sampleRate;

        // Ten minutes on, the grid is still on time to the sample.
        const auto blocks = static_cast<int> (std::lround (600.0 * c.sampleRate / (512.0 * c.sampleRate / 48000.0)));
        // Ten minutes are 56250 blocks at every rate. Five were already taken from this queue, so
        // only the rest are drawn, and both groups are added up below.
        const auto lengths = nextBlockLengths (queue, blocks - 5);
        std::int64_t end = 0;

        for (const auto length : c.firstLengths)
            end += length;

        for (const auto length : lengths)
            end += length;

        EXPECT_EQ (end, std::llround (600.0 * c.sampleRate)) << c.sampleRate;
    }
}

TEST (EngineBlockQueue, AMoveStartsTheNextBlocksOnTheGrid)
{
    // The first block after a move only reaches to the next grid point: from 984 to 1024 is 40
    // samples. The grid extends below zero, so -2088 runs 40 samples to -2048, and a move onto a
    // grid point gives a full block.
    const struct
    {
        double sampleRate;
        std::int64_t to;
        std::vector<int> lengths;
    } cases[] = {
        { 48000.0, 984, { 40, 512, 512 } },
        { 48000.0, 1024, { 512, 512, 512 } },
        { 48000.0, -100, { 100, 512, 512 } },
        { 48000.0, -2088, { 40, 512, 512 } },
        { 44100.0, 1000, { 411, 471, 470 } }, // the grid: 941, 1411, 1882, 2352
        { 44100.0, -1, { 1, 470, 471 } },
    };

    for (const auto& c : cases)
    {
        EngineBlockQueue queue;
        queue.prepare (2, c.sampleRate);
        nextBlockLengths (queue, 3);
        queue.moveTo (c.to);
        EXPECT_EQ (queue.getNextSamplePosition(), c.to);
        EXPECT_EQ (nextBlockLengths (queue, 3), c.lengths) << c.sampleRate << " Hz, moved to " << c.to;
    }
}

TEST (EngineBlockQueue, EverySampleLeavesTheDelayLaterWhateverTheBlocks)
{
    for (const auto sampleRate : { 44100.0, 48000.0, 22050.0 })
    {
        EngineBlockQueue queue;
        queue.prepare (2, sampleRate);
        const auto delay = queue.getDelaySamples();
        std::mt19937 random (7);
        std::uniform_int_distribution<int> hostBlock (1, 3000);
        std::vector<float> left (3000), right (3000);
        float* const io[] = { left.data(), right.data() };
        int sent = 0, chunk = 0;

        while (sent < 200000)
        {
            const auto length = hostBlock (random);

            // Now and then the host moves, and the block under way ends early.
            if (++chunk % 7 == 0)
            {
                // The position is only moved at a block start, so a partly filled block is closed
                // first. Its samples must still come out in order and on time.
                if (! queue.isAtBlockStart())
                {
                    queue.endBlockEarly();
                    queue.beginNextBlock();
                }

                queue.moveTo (hostBlock (random) * 37 - 20000);
            }

            for (int i = 0; i < length; ++i)
            {
                // Samples are numbered from 1, so a zero in the output can only be the initial
                // silence. The numbers stay far below 2^24, where a float still holds each integer
                // exactly.
                left[static_cast<size_t> (i)] = static_cast<float> (sent + i + 1);
                right[static_cast<size_t> (i)] = -static_cast<float> (sent + i + 1);
            }

            for (int offset = 0; offset < length;)
            {
                // A host block may span several engine blocks, so the offset advances by what each
                // exchange took.
                offset += queue.exchange (io, offset, length - offset);

                if (queue.isFull())
                    queue.beginNextBlock(); // processed as it is
            }

            for (int i = 0; i < length; ++i)
            {
                // With a delay of 471 the first 471 outputs are zero and the sample at index 471
                // carries the value 1.
                const auto expected = sent + i + 1 - delay;
                ASSERT_EQ (left[static_cast<size_t> (i)], expected > 0 ? static_cast<float> (expected) : 0.0f) << sampleRate << " Hz, sample " << sent + i;
                ASSERT_EQ (right[static_cast<size_t> (i)], expected > 0 ? -static_cast<float> (expected) : 0.0f) << sampleRate << " Hz, sample " << sent + i;
            }

            sent += length;
        }
    }
}

/** A block on the grid starts round (n * 512 * rate / 48000): as much later than its exact
    instant as that rounds up; a block after a move starts where the host moved. */
TEST (EngineBlockQueue, EachBlockKnowsHowLateItStartsAgainstItsInstant)
{
    for (const auto rate : { 48000.0, 44100.0, 88200.0, 22050.0, 96000.0 })
    {
        EngineBlockQueue queue;
        queue.prepare (2, rate);
        const auto exact = 512.0 * rate / 48000.0;

        for (int n = 0; n < 40; ++n)
        {
            const auto start = static_cast<double> (queue.getNextSamplePosition());
            // Negative means early: at 44.1 kHz block 1 starts at 470 against 470.4, so -0.4, and
            // block 2 at 941 against 940.8, so +0.2.
            ASSERT_NEAR (queue.getBlockStartLateSamples(), start - static_cast<double> (n) * exact, 1.0e-9) << rate << " Hz, block " << n;
            ASSERT_LE (std::abs (queue.getBlockStartLateSamples()), 0.5) << rate << " Hz, block " << n;
            nextBlockLengths (queue, 1);
        }

        // Position 1000 is off the grid at all these rates, so the zero comes from the move and
        // not from a grid point that happens to be exact.
        queue.moveTo (1000);
        EXPECT_EQ (queue.getBlockStartLateSamples(), 0.0) << rate;
    }
}
