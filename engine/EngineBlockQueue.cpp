/*
 * Swaps incoming samples for processed ones at a constant delay while gathering them into blocks
 * that end on a grid of 512-sample blocks at 48 kHz, scaled to the rate. After prepare, the caller
 * repeats exchange until the block is full, processes the block in place, then calls
 * beginNextBlock, which queues the result in the ring that exchange reads from. moveTo re-aligns
 * the grid after a jump and may be called only while nothing is gathered.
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

double exactBlockSamplesFor (double sampleRateHz) noexcept
{
    // A length of at least one sample keeps the grid advancing, so the searches in moveTo end.
    return std::max (1.0, referenceBlockSamples * sampleRateHz / referenceSampleRateHz);
}
} // namespace

int EngineBlockQueue::blockSamplesFor (double sampleRateHz) noexcept
{
    return std::max (1, static_cast<int> (std::lround (referenceBlockSamples * sampleRateHz / referenceSampleRateHz)));
}

int EngineBlockQueue::longestBlockSamplesFor (double sampleRateHz) noexcept
{
    // The grid's blocks are the exact length rounded down or up.
    const auto exact = exactBlockSamplesFor (sampleRateHz);
    // At 44.1 kHz the exact length is 470.4: blockSamplesFor gives 470, yet some blocks take 471
    // and the buffers must hold them.
    return std::max (blockSamplesFor (sampleRateHz), static_cast<int> (std::ceil (exact)));
}

std::int64_t EngineBlockQueue::gridStart (std::int64_t n) const noexcept
{
    // Rounding the product, not adding up rounded lengths, stops the error from growing: at 44.1
    // kHz blocks start at 0, 470, 941 and 1411.
    return std::llround (static_cast<double> (n) * exactBlockSamples);
}

double EngineBlockQueue::getBlockStartLateSamples() const noexcept
{
    const auto n = blockIndex - 1;
    // At 44.1 kHz block 1 starts at 470 against 470.4, which gives -0.4. A block that moveTo began
    // off the grid gives 0.
    return gridStart (n) == blockStart ? static_cast<double> (blockStart) - static_cast<double> (n) * exactBlockSamples : 0.0;
}

void EngineBlockQueue::prepare (int numChannels, double sampleRateHz)
{
    exactBlockSamples = exactBlockSamplesFor (sampleRateHz);
    delaySamples = longestBlockSamplesFor (sampleRateHz);
    block.setSize (numChannels, delaySamples, false, true, false);
    block.clear();

    // What has yet to leave and what is gathered always add up to the delay.
    leaving.setSize (numChannels, delaySamples, false, true, false);
    // The ring starts full of silence, which is what leaves during the first delaySamples samples.
    leaving.clear();
    leavingStart = 0;

    gathered = 0;
    blockIndex = 0;
    moveTo (0);
}

void EngineBlockQueue::moveTo (std::int64_t timelineSamples) noexcept
{
    jassert (gathered == 0);

    // The grid's block that holds the position: the estimate, then corrected for rounding.
    auto n = static_cast<std::int64_t> (std::floor (static_cast<double> (timelineSamples) / exactBlockSamples));

    while (gridStart (n) > timelineSamples)
        --n;

    // At 44.1 kHz position 470 is estimated as block 0, but block 1 already starts there.
    while (gridStart (n + 1) <= timelineSamples)
        ++n;

    blockIndex = n + 1;
    blockStart = timelineSamples;
    // The first block after a move is cut short to end on the grid: at 48 kHz, position 1000
    // leaves 24 samples up to 1024.
    blockLength = static_cast<int> (gridStart (blockIndex) - timelineSamples);
}

void EngineBlockQueue::beginNextBlock() noexcept
{
    const auto ring = leaving.getNumSamples();
    // Holds only once the block is full, when blockLength samples have left the ring.
    const auto pending = delaySamples - blockLength; // what is still to leave of earlier blocks
    const auto writeAt = leavingStart + pending < ring ? leavingStart + pending : leavingStart + pending - ring;
    const auto first = std::min (blockLength, ring - writeAt);

    for (int ch = 0; ch < block.getNumChannels(); ++ch)
    {
        const auto* processed = block.getReadPointer (ch);
        auto* out = leaving.getWritePointer (ch);
        std::copy (processed, processed + first, out + writeAt);
        std::copy (processed + first, processed + blockLength, out);
    }

    blockStart += blockLength;
    gathered = 0;

    if (blockStart >= gridStart (blockIndex))
        ++blockIndex;

    blockLength = static_cast<int> (gridStart (blockIndex) - blockStart);
}

int EngineBlockQueue::exchange (float* const* io, int offset, int numSamples) noexcept
{
    // Stops at the block's end, so the caller must go on from the returned count; a full block
    // gives 0 until beginNextBlock.
    const auto count = std::min (numSamples, blockLength - gathered);
    const auto ring = leaving.getNumSamples();
    const auto first = std::min (count, ring - leavingStart);

    for (int ch = 0; ch < block.getNumChannels(); ++ch)
    {
        auto* host = io[ch] + offset;
        auto* in = block.getWritePointer (ch, gathered);
        const auto* out = leaving.getReadPointer (ch);

        // One pass over the host's samples, which hosts often send a few at a time.
        for (int i = 0; i < first; ++i)
        {
            // The input has to be saved before the output overwrites it in the same buffer.
            in[i] = host[i];
            host[i] = out[leavingStart + i];
        }

        for (int i = first; i < count; ++i)
        {
            in[i] = host[i];
            host[i] = out[i - first];
        }
    }

    leavingStart += count;
    leavingStart -= leavingStart >= ring ? ring : 0;
    gathered += count;
    return count;
}
} // namespace tidewell
