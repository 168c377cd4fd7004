/*
 * Swaps host samples with a block buffer, so each stretch of new input takes the place of the
 * processed samples handed out for it.
 */
#include "engine/EngineBlockQueue.h"

#include <algorithm>
#include <cmath>

namespace tidewell
{
namespace
{
constexpr double referenceBlockSamples = 512.0;
constexpr double referenceSampleRateHz = 48000.0;
} // namespace

int EngineBlockQueue::blockSamplesFor (double sampleRateHz) noexcept
{
    // At 44.1 kHz 470.4 rounds to 470.
    return std::max (1, static_cast<int> (std::lround (referenceBlockSamples * sampleRateHz / referenceSampleRateHz)));
}

void EngineBlockQueue::prepare (int numChannels, int blockSamples)
{
    block.setSize (numChannels, std::max (1, blockSamples), false, true, false);
    block.clear();
    gathered = 0;
}

int EngineBlockQueue::exchange (float* const* io, int offset, int numSamples) noexcept
{
    // With 500 of 512 gathered, an offer of 64 swaps 12; a full block swaps 0 until
    // beginNextBlock.
    const auto count = std::min (numSamples, getBlockSamples() - gathered);

    for (int ch = 0; ch < block.getNumChannels(); ++ch)
    {
        auto* host = io[ch] + offset;
        std::swap_ranges (host, host + count, block.getWritePointer (ch, gathered));
    }

    gathered += count;
    return count;
}
} // namespace tidewell
