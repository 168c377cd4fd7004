#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace tidewell
{
/** Cuts the host's audio into engine blocks of one fixed length, on a grid counted from the
    first sample processed, so that nothing the engine decides per block depends on how the
    host slices its audio. The host's samples are swapped into the block being gathered for
    the processed samples of the previous one: what goes in leaves one engine block later,
    which adds the engine block to the latency. */
class EngineBlockQueue
{
public:
    /** 512 samples at 48 kHz, the same length of time at every rate. */
    static int blockSamplesFor (double sampleRateHz) noexcept;

    /** Allocates; the queue then holds one engine block of silence. */
    void prepare (int numChannels, int blockSamples);

    int getBlockSamples() const noexcept { return block.getNumSamples(); }

    /** True before the first sample of an engine block has been gathered. */
    bool isAtBlockStart() const noexcept { return gathered == 0; }

    /** Swaps up to numSamples host samples from io + offset with the queue, stopping where
        the engine block fills up. Returns how many it swapped. */
    int exchange (float* const* io, int offset, int numSamples) noexcept;

    bool isFull() const noexcept { return gathered == getBlockSamples(); }

    /** The full engine block, to be processed in place before the next exchange. */
    float* const* getBlock() noexcept { return block.getArrayOfWritePointers(); }

    /** Once the full block has been processed: its samples leave with the next exchanges. */
    void beginNextBlock() noexcept { gathered = 0; }

private:
    juce::AudioBuffer<float> block;
    int gathered = 0;
};
} // namespace tidewell
