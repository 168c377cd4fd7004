/*
 * Delays gains through one ring per channel, both in a single allocation. The channels' heads move
 * separately but share one length, so setLength affects both. prepare has to come first, since
 * ring indices wrap at the capacity it sets.
 */
#include "engine/EnvelopeLag.h"

#include <algorithm>

namespace tidewell
{
void EnvelopeLag::prepare (int maximumLengthSamples)
{
    capacity = std::max (maximumLengthSamples, initialLengthSamples);
    storage.assign (static_cast<std::size_t> (numChannels) * static_cast<std::size_t> (capacity), 1.0f);
    reset();
}

void EnvelopeLag::reset() noexcept
{
    std::fill (storage.begin(), storage.end(), 1.0f);
    heads.fill (0);
    length = initialLengthSamples;
}

void EnvelopeLag::setLength (int lengthSamples) noexcept
{
    const auto newLength = std::clamp (lengthSamples, 1, capacity);

    for (int channel = 0; channel < numChannels && newLength > length; ++channel)
    {
        auto* ring = storage.data() + static_cast<std::size_t> (channel) * static_cast<std::size_t> (capacity);

        // Slots past the register still hold old gains, so growth overwrites them; shrinking only
        // needs the new length.
        for (int j = length; j < newLength; ++j)
            ring[(heads[static_cast<std::size_t> (channel)] + j) % capacity] = 1.0f;
    }

    length = newLength;
}

void EnvelopeLag::push (int channel, const float* gains, float* out, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    auto& head = heads[static_cast<std::size_t> (channel)];
    auto* ring = storage.data() + static_cast<std::size_t> (channel) * static_cast<std::size_t> (capacity);

    if (length < 2)
    {
        // The lone entry stays at the head, where newest() finds the block's last gain.
        ring[head] = gains[numSamples - 1];
        std::copy (gains, gains + numSamples, out);
        return;
    }

    // Sample i reads the entry behind the head, which is still the old content for the first
    // L - 1 samples and this block's gain written L - 1 samples earlier from then on.
    const auto fromRegister = std::min (numSamples, length - 1);
    // The shift precedes the read, so reading starts one past the head. With length 32 and 100
    // samples, 31 outputs come from the ring and 69 straight from gains. The writes must follow,
    // as they can reach the slots read here.
    const auto start = head + 1 == capacity ? 0 : head + 1;
    const auto firstPart = std::min (fromRegister, capacity - start);
    std::copy (ring + start, ring + start + firstPart, out);
    std::copy (ring, ring + (fromRegister - firstPart), out + firstPart);
    std::copy (gains, gains + (numSamples - fromRegister), out + fromRegister);

    // The block's writes fill the positions after the newest entry (all of the ring at most).
    const auto writes = std::min (numSamples, capacity);
    const auto* written = gains + (numSamples - writes);
    // With capacity 480, length 32, head 0 and 512 samples, the first 32 gains are skipped and
    // writing runs from slot 64 around to 63, the newest entry once the head is at 32.
    const auto writeStart = static_cast<int> ((static_cast<long long> (head) + length + numSamples - writes) % capacity);
    const auto firstWrite = std::min (writes, capacity - writeStart);
    std::copy (written, written + firstWrite, ring + writeStart);
    std::copy (written + firstWrite, written + writes, ring);

    head = static_cast<int> ((static_cast<long long> (head) + numSamples) % capacity);
}

void EnvelopeLag::store (int channel, float gain) noexcept
{
    // The head slot is the newest entry only at length 1.
    storage[static_cast<std::size_t> (channel) * static_cast<std::size_t> (capacity) + static_cast<std::size_t> (heads[static_cast<std::size_t> (channel)])] = gain;
}

float EnvelopeLag::entry (int channel, int j) const noexcept
{
    const auto head = heads[static_cast<std::size_t> (channel)];
    return storage[static_cast<std::size_t> (channel) * static_cast<std::size_t> (capacity) + static_cast<std::size_t> ((head + j) % capacity)];
}
} // namespace tidewell
