/*
 * Moves a linear position between 0 and 1 and shapes it into a crossfade. beginBlock sets the
 * target and, during a fade, saves io before the caller processes it in place; endBlock blends
 * that copy with the result and stores the position. The two calls must bracket the same block,
 * since the copy serves only that one.
 */
#include "engine/BypassFade.h"

#include "engine/FadeShape.h"

#include <algorithm>
#include <cmath>

namespace tidewell
{
void BypassFade::prepare (double sampleRateHz, int maximumBlockSamples)
{
    fadeSamples = std::max (1, static_cast<int> (std::lround (sampleRateHz * fadeSeconds)));
    stepPerSample = 1.0f / static_cast<float> (fadeSamples);
    delayedInput.setSize (2, std::max (1, maximumBlockSamples), false, true, true);
    reset();
}

void BypassFade::reset() noexcept
{
    position = 1.0f;
    target = 1.0f;
    settled = false;
}

bool BypassFade::beginBlock (bool bypassRequested, const float* const* io, int numChannels, int numSamples) noexcept
{
    target = bypassRequested ? 0.0f : 1.0f;

    if (! settled)
    {
        position = target;
        settled = true;
    }

    if (! isFading())
        return bypassRequested;

    numChannels = std::min (numChannels, delayedInput.getNumChannels());
    numSamples = std::min (numSamples, delayedInput.getNumSamples());

    for (int ch = 0; ch < numChannels; ++ch)
        juce::FloatVectorOperations::copy (delayedInput.getWritePointer (ch), io[ch], numSamples);

    // False even on the way to bypass: the blend still needs the processed signal.
    return false;
}

void BypassFade::endBlock (float* const* io, int numChannels, int numSamples) noexcept
{
    if (! isFading())
        return;

    numChannels = std::min (numChannels, delayedInput.getNumChannels());
    numSamples = std::min (numSamples, delayedInput.getNumSamples());
    const auto step = target > position ? stepPerSample : -stepPerSample;
    auto t = position;

    for (int i = 0; i < numSamples; ++i)
    {
        // The clamp lands exactly on 0 or 1, which the exact comparison in isFading needs to end
        // the fade. At 48 kHz the step is 1/720, so a 512-sample block leaves a fade-out near
        // 0.29.
        t = std::clamp (t + step, 0.0f, 1.0f);
        const auto processed = fade::smoothstep (t);

        // At either end the output is exactly one of the two signals, not a blend of them.
        for (int ch = 0; ch < numChannels; ++ch)
        {
            const auto input = delayedInput.getSample (ch, i);
            io[ch][i] = processed >= 1.0f ? io[ch][i] : (processed <= 0.0f ? input : input + processed * (io[ch][i] - input));
        }
    }

    position = t;
}
} // namespace tidewell
