#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace tidewell
{
/** Switching bypass crossfades between the processed output and the latency-delayed input,
    so that an A/B comparison never clicks. The two are time-aligned, so a plain crossfade of
    the pair is clean. Outside a fade nothing changes: bypassed, the caller skips all
    processing and the delayed input leaves untouched; processing, the output is left alone. */
class BypassFade
{
public:
    /** Long enough that the switch has no audible edge, short enough to feel immediate; the
        same at every block length. */
    static constexpr double fadeSeconds = 0.015;

    void prepare (double sampleRateHz, int maximumBlockSamples);

    /** As prepare leaves it: the next block switches at once. */
    void reset() noexcept;

    /** At the start of a block, with the delayed input in io. Returns true when the whole
        block is bypassed: the caller then leaves io as it is and runs nothing else. The
        first block after prepare switches at once, since there is nothing to fade from. */
    bool beginBlock (bool bypassRequested, const float* const* io, int numChannels, int numSamples) noexcept;

    /** At the end of a processed block: blends the output in io toward the delayed input
        while a fade is under way. */
    void endBlock (float* const* io, int numChannels, int numSamples) noexcept;

    bool isFading() const noexcept { return position != target; }

private:
    juce::AudioBuffer<float> delayedInput;
    int fadeSamples = 1;
    float stepPerSample = 1.0f;
    float position = 1.0f; // 1: all processed, 0: all delayed input
    float target = 1.0f;
    bool settled = false; // false until the first block after prepare has set the position
};
} // namespace tidewell
