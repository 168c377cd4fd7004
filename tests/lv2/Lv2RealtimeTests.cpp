// The LV2 wrapper's run, with everything a host sends on the audio thread (audio, patch:Set
// messages, the enabled and free-wheeling ports), allocates nothing once running.
#include "LilvHost.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

using namespace tidewell::lv2test;
using tidewell::test::ScopedAllocationCount;

namespace
{
constexpr int blockSize = 256, warmUpBlocks = 32, countedBlocks = 400;

/** The plug-in at 48 kHz with one block of noise to run again and again, and room for
    what comes out. */
struct OneBlockRun
{
    PluginInstance plugin { 48000.0, blockSize };
    const std::array<std::vector<float>, 2> input = noise (blockSize, 5);
    std::vector<float> left = std::vector<float> (blockSize), right = std::vector<float> (blockSize);
    const float* in[2] { input[0].data(), input[1].data() };
    float* out[2] { left.data(), right.data() };

    void run() { plugin.run (in, out, blockSize); }
};
} // namespace

TEST (Lv2Realtime, RunAllocatesNothingWhileParametersChange)
{
    OneBlockRun rig;
    auto& plugin = rig.plugin;
    const char* automated[] { "level", "mix", "threshold", "dualRadioID", "bypassToggleID", "envelopeLag" };

    for (int block = 0; block < warmUpBlocks; ++block)
    {
        plugin.setParameter (automated[block % 6], static_cast<float> (block % 2));
        rig.run();
    }

    // First audio alone, then a patch:Set message with every block, as hosts send automation.
    for (const bool automate : { false, true })
    {
        long allocations = 0, locks = 0;

        for (int block = 0; block < countedBlocks; ++block)
        {
            // Queued outside the count: that is the host's side of the message.
            if (automate)
                plugin.setParameter (automated[block % 6], block % 12 < 6 ? 0.25f : 0.0f);

            plugin.setEnabled (block % 50 != 0);

            ScopedAllocationCount count;
            rig.run();
            allocations += count.allocations();
            locks += count.locks();
        }

        EXPECT_EQ (allocations, 0) << (automate ? "with automation" : "audio alone");

        // Audio alone takes one lock a block: the processor's callback lock, which the
        // framework's wrappers (VST3 and LV2 alike) hold around each block and which nothing
        // else takes while audio runs, so it never waits. A parameter change also takes the
        // framework's listener locks, in either format.
        if (ScopedAllocationCount::seesLocks() && ! automate)
        {
            EXPECT_LE (locks, countedBlocks);
        }

        std::cout << (automate ? "with a parameter change a block: " : "audio alone: ") << allocations << " allocations and "
                  << locks << " mutex locks in " << countedBlocks << " runs\n";
    }
}

/** What the entry point adds to the framework's run: positions given as bar and beat, which it
    completes, and the host's requests for every value, which it answers. */
TEST (Lv2Realtime, RunAllocatesNothingWhilePositionsArriveAndTheHostAsksForValues)
{
    OneBlockRun rig;
    auto& plugin = rig.plugin;

    long allocations = 0, locks = 0;

    for (int block = 0; block < warmUpBlocks + countedBlocks; ++block)
    {
        if (block % 10 == 0)
            plugin.sendBarPosition (block * blockSize, block / 8, static_cast<float> (block % 4), 4.0f, 4, 120.0f, 1.0f);

        if (block % 25 == 0)
            plugin.askForEveryValue();

        ScopedAllocationCount count;
        rig.run();

        if (block >= warmUpBlocks)
        {
            allocations += count.allocations();
            locks += count.locks();
        }
    }

    EXPECT_EQ (allocations, 0);

    // The processor's callback lock, once a block, as above.
    if (ScopedAllocationCount::seesLocks())
    {
        EXPECT_LE (locks, countedBlocks);
    }
}
