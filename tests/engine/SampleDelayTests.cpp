/*
 * Feeds noise through a stereo delay in blocks of changing length and delay, and demands exact
 * equality with a plain history of the input, read the set number of samples earlier. The right
 * channel carries the negated left, so swapped channels would show.
 */
#include "engine/SampleDelay.h"

#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

using namespace tidewell;

TEST (SampleDelay, MatchesPerSampleDelayOverChangingBlocksAndDelays)
{
    SampleDelay delay;
    delay.prepare (2, 600, 512);

    std::mt19937 random (7);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    std::vector<float> history;
    const std::pair<int, int> blocks[] = { { 512, 0 }, { 7, 5 }, { 300, 5 }, { 1, 600 }, { 512, 600 }, { 64, 123 }, { 200, 1 } };

    for (const auto& [length, delaySamples] : blocks)
    {
        delay.setDelay (delaySamples);
        std::vector<float> left (static_cast<size_t> (length)), right (left.size());

        for (auto& x : left)
            x = noise (random);

        for (size_t i = 0; i < left.size(); ++i)
            right[i] = -left[i];

        const auto start = history.size();
        history.insert (history.end(), left.begin(), left.end());
        float* io[] = { left.data(), right.data() };
        // Input and output are the same buffers, so the input has to be in history before this
        // call overwrites it.
        delay.process (io, io, length);

        for (size_t i = 0; i < left.size(); ++i)
        {
            // For the block { 1, 600 }, start is 819, so the sample expected is history[219].
            const auto source = static_cast<long> (start + i) - delaySamples;
            const auto expected = source >= 0 ? history[static_cast<size_t> (source)] : 0.0f;
            ASSERT_EQ (left[i], expected) << "block of " << length << ", sample " << i;
            ASSERT_EQ (right[i], -expected);
        }
    }
}
