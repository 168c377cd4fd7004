#pragma once

#include <array>
#include <cstddef>
#include <vector>

namespace tidewell
{
/** Delays the smoothed gain on its way to the audio: per channel a register of L entries
    that shifts by one every sample, so a gain written now is read L - 1 samples later
    (L = 1: no delay). Kept as a ring buffer sized once for the longest lag. When L grows, the added entries (at the
    newest end) hold unity gain; when it shrinks, the newest entries are dropped. */
class EnvelopeLag
{
public:
    static constexpr int numChannels = 2;
    static constexpr int initialLengthSamples = 32;

    /** Allocates for lags up to maximumLengthSamples and fills 32 entries with unity. */
    void prepare (int maximumLengthSamples);

    /** Back to 32 entries of unity, as prepare leaves it. */
    void reset() noexcept;

    void setLength (int lengthSamples) noexcept;
    int getLength() const noexcept { return length; }

    /** The same as numSamples single shifts that each write gains[i] as the newest entry:
        out receives the entries that come out of the front, oldest first. gains and out
        must not overlap. */
    void push (int channel, const float* gains, float* out, int numSamples) noexcept;

    /** Writes a one-entry register directly (no lag). */
    void store (int channel, float gain) noexcept;

    /** Entry j of the register, 0 being the next one read. */
    float entry (int channel, int j) const noexcept;

    /** The entry written last (or the unity added when the register grew). */
    float newest (int channel) const noexcept { return entry (channel, length - 1); }

private:
    std::vector<float> storage;
    std::array<int, numChannels> heads {};
    int capacity = 0;
    int length = 0;
};
} // namespace tidewell
