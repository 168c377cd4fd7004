#pragma once

#include <vector>

namespace tidewell
{
/** A whole-sample delay for a fixed number of channels: a ring buffer written and read a
    block at a time (the same output as pushing and popping every sample). The delay may
    change between blocks; it then reads the history at the new distance. */
class SampleDelay
{
public:
    /** Allocates and clears. The delay set earlier is kept (limited to the new maximum). */
    void prepare (int numChannels, int maximumDelaySamples, int maximumBlockSamples);
    void reset() noexcept;

    void setDelay (int delaySamples) noexcept;
    int getDelay() const noexcept { return delaySamples; }

    /** Delays numSamples (at most the prepared block length) of every channel; input and
        output may be the same memory. */
    void process (const float* const* input, float* const* output, int numSamples) noexcept;

private:
    std::vector<float> storage;
    int channels = 0;
    int capacity = 0;
    int maximumDelay = 0;
    int writePosition = 0;
    int delaySamples = 0;
};
} // namespace tidewell
