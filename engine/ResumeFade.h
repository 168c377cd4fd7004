#pragma once

#include <cstdint>

namespace tidewell
{
/** Prepared again after the host deactivated it, the engine starts over from silence: for
    the latency nothing comes out, and then the input arrives at its full level, a step from
    silence. This leaves the silence as it is and fades the output in where the input
    arrives, over the bypass switch's fade time and with its shape. It counts output samples,
    so the fade lands on the same samples at every host block length. */
class ResumeFade
{
public:
    /** Sets the fade's length; no fade is under way. */
    void prepare (double sampleRateHz) noexcept;

    /** The input arrives silentSamples output samples from now: silence until then, and the
        fade from there. */
    void start (int silentSamples) noexcept;

    /** Applies the fade to the next numSamples output samples of every channel. */
    void process (float* const* io, int numChannels, int numSamples) noexcept;

    bool isActive() const noexcept { return samplesDone < silentSamplesToGo + fadeSamples; }

private:
    float gainAt (std::int64_t sample) const noexcept;

    int fadeSamples = 1;
    std::int64_t silentSamplesToGo = 0;
    std::int64_t samplesDone = 1; // past the end: no fade under way
};
} // namespace tidewell
