#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

namespace tidewell
{
/** Cuts the host's audio into engine blocks on a grid of the timeline, so that nothing the
    engine decides per block depends on how the host slices its audio or on what it ran
    through the plug-in before. Block n of the grid starts at round (n * 512 * rate / 48000):
    512 samples each at 48 kHz, and at other rates blocks one sample longer or shorter that
    keep the grid on time (470 and 471 at 44.1 kHz). Without a timeline the grid counts from
    the first sample processed; a host that plays from a place on its timeline moves it there
    (moveTo), and the block under way then ends early.
    Whatever the blocks' lengths, every sample leaves the queue the longest block later: the
    host's samples go into the block being gathered, and the processed samples of the blocks
    before come out in their place. */
class EngineBlockQueue
{
public:
    /** 512 samples at 48 kHz, rounded to whole samples: what the queue adds to the latency
        the plug-in reports. */
    static int blockSamplesFor (double sampleRateHz) noexcept;
    /** The longest block of the grid, which is how late the queue lets each sample leave. */
    static int longestBlockSamplesFor (double sampleRateHz) noexcept;

    /** Allocates; the queue then holds silence, and the grid starts at its first block. */
    void prepare (int numChannels, double sampleRateHz);

    int getDelaySamples() const noexcept { return delaySamples; }
    int getLongestBlockSamples() const noexcept { return block.getNumSamples(); }

    /** Where the block being gathered starts on the grid's timeline. */
    std::int64_t getBlockStart() const noexcept { return blockStart; }

    /** How much later the block being gathered starts than its exact instant on the grid,
        -0.5..0.5 samples (0 for a block that starts off the grid, after a move). */
    double getBlockStartLateSamples() const noexcept;

    /** Where the next sample that comes in lies on the grid's timeline. */
    std::int64_t getNextSamplePosition() const noexcept { return blockStart + gathered; }

    /** Continues the grid at timelineSamples, which must be at a block start: the block
        under way, if any, has to be finished first (endBlockEarly). */
    void moveTo (std::int64_t timelineSamples) noexcept;

    /** Makes the samples gathered so far a full, shorter block. */
    void endBlockEarly() noexcept { blockLength = gathered; }

    /** True before the first sample of an engine block has been gathered. */
    bool isAtBlockStart() const noexcept { return gathered == 0; }

    /** The length of the block being gathered. */
    int getBlockSamples() const noexcept { return blockLength; }

    /** Exchanges up to numSamples host samples from io + offset with the queue, stopping
        where the engine block fills up. Returns how many it exchanged. */
    int exchange (float* const* io, int offset, int numSamples) noexcept;

    bool isFull() const noexcept { return gathered == blockLength; }

    /** The full engine block, to be processed in place before the next exchange. */
    float* const* getBlock() noexcept { return block.getArrayOfWritePointers(); }

    /** Once the full block has been processed: its samples leave with the next exchanges,
        and the next block of the grid is gathered. */
    void beginNextBlock() noexcept;

private:
    /** Where block n of the grid starts. */
    std::int64_t gridStart (std::int64_t n) const noexcept;

    juce::AudioBuffer<float> block; // the block being gathered, in the longest block's room
    juce::AudioBuffer<float> leaving; // processed samples on their way out, a ring
    double exactBlockSamples = 512.0;
    int delaySamples = 0;
    int leavingStart = 0; // ring index of the next sample to leave
    std::int64_t blockIndex = 0; // the grid's block that the one being gathered ends
    std::int64_t blockStart = 0; // where the block being gathered starts on the timeline
    int blockLength = 1;
    int gathered = 0;
};
} // namespace tidewell
