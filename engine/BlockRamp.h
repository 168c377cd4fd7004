#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace tidewell::ramp
{
/** A value set once per block reaches the audio as a straight line from the value the
    previous block ended on: sample i gets from + (to - from) * (i + 1) / n, and the last
    sample exactly to. A step would be heard as a click ("zipper noise"). Calls
    apply (i, value) for every sample of the block. */
template <typename Apply>
inline void forEachValue (int numSamples, float from, float to, Apply&& apply) noexcept
{
    if (numSamples <= 0)
        return;

    const auto step = (to - from) / static_cast<float> (numSamples);

    for (int i = 0; i < numSamples - 1; ++i)
        apply (i, from + step * static_cast<float> (i + 1));

    apply (numSamples - 1, to);
}

/** out = the ramp from -> to. */
inline void fill (float* out, int numSamples, float from, float to) noexcept
{
    forEachValue (numSamples, from, to, [out] (int i, float value) { out[i] = value; });
}

/** x *= the ramp from -> to; an unchanged value is an ordinary constant gain. */
inline void multiply (float* x, int numSamples, float from, float to) noexcept
{
    if (from == to)
        juce::FloatVectorOperations::multiply (x, to, numSamples);
    else
        forEachValue (numSamples, from, to, [x] (int i, float value) { x[i] *= value; });
}

/** out = source times the ramp from -> to. */
inline void copyWithMultiply (float* out, const float* source, int numSamples, float from, float to) noexcept
{
    if (from == to)
    {
        juce::FloatVectorOperations::copyWithMultiply (out, source, to, numSamples);
        return;
    }

    juce::FloatVectorOperations::copy (out, source, numSamples);
    multiply (out, numSamples, from, to);
}

/** out += source times the ramp from -> to. */
inline void addWithMultiply (float* out, const float* source, int numSamples, float from, float to) noexcept
{
    if (from == to)
    {
        juce::FloatVectorOperations::addWithMultiply (out, source, to, numSamples);
        return;
    }

    forEachValue (numSamples, from, to, [out, source] (int i, float value) { out[i] += source[i] * value; });
}
} // namespace tidewell::ramp
