/*
 * Keeps one ring per channel, laid end to end in a single vector, with one write position shared
 * by all of them. process() writes the new block first and then reads it back delaySamples behind,
 * so a delay of 0 returns the block itself. Until prepare() has run the capacity is 0 and
 * process() leaves the output untouched.
 */
#include "engine/SampleDelay.h"

#include <algorithm>
#include <cstring>

namespace tidewell
{
void SampleDelay::prepare (int numChannels, int maximumDelaySamples, int maximumBlockSamples)
{
    channels = std::max (0, numChannels);
    maximumDelay = std::max (0, maximumDelaySamples);
    // Room for the whole history a block reads after it has been written.
    capacity = maximumDelay + std::max (1, maximumBlockSamples);
    storage.assign (static_cast<std::size_t> (channels) * static_cast<std::size_t> (capacity), 0.0f);
    writePosition = 0;
    // Goes through the setter so that a delay kept from before is limited to the new maximum.
    setDelay (delaySamples);
}

void SampleDelay::reset() noexcept
{
    std::fill (storage.begin(), storage.end(), 0.0f);
    writePosition = 0;
}

void SampleDelay::setDelay (int newDelaySamples) noexcept
{
    delaySamples = std::clamp (newDelaySamples, 0, maximumDelay);
}

void SampleDelay::process (const float* const* input, float* const* output, int numSamples) noexcept
{
    if (numSamples <= 0 || capacity == 0)
        return;

    // Writing more than this would overwrite history that the longest delay still has to read.
    numSamples = std::min (numSamples, capacity - maximumDelay);
    const auto bytes = [] (int count) { return static_cast<std::size_t> (count) * sizeof (float); };

    // Both copies split where the ring ends: with capacity 10, write position 8 and 4 samples, 2
    // go to the end and 2 to the start.
    const auto firstWrite = std::min (numSamples, capacity - writePosition);
    auto readPosition = writePosition - delaySamples;

    // One correction is enough, because the delay is always smaller than the capacity.
    if (readPosition < 0)
        readPosition += capacity;

    const auto firstRead = std::min (numSamples, capacity - readPosition);

    for (int channel = 0; channel < channels; ++channel)
    {
        auto* ring = storage.data() + static_cast<std::size_t> (channel) * static_cast<std::size_t> (capacity);

        // The input has to be stored before the output is written, since both may be the same
        // memory.
        std::memmove (ring + writePosition, input[channel], bytes (firstWrite));
        std::memmove (ring, input[channel] + firstWrite, bytes (numSamples - firstWrite));

        std::memmove (output[channel], ring + readPosition, bytes (firstRead));
        std::memmove (output[channel] + firstRead, ring, bytes (numSamples - firstRead));
    }

    writePosition += numSamples;

    if (writePosition >= capacity)
        writePosition -= capacity;
}
} // namespace tidewell
