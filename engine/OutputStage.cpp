/*
 * Builds the audible output of a block and decides when to mute it. SilenceGate::measure has to
 * see the block first, because process clears the output while the gate is closed. Otherwise
 * process writes either the reference or a ramped mix of wet and dry, subtracts the input for
 * delta listening, meters the result and limits it last. The caller keeps the factors from
 * mixFactorsFor as the start of the next ramp.
 */
#include "engine/OutputStage.h"

#include "engine/BlockRamp.h"
#include "engine/DisplayFeed.h"
#include "engine/FiniteSample.h"
#include "engine/ParameterSnapshot.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace tidewell
{
namespace
{
constexpr int numChannels = 2;
}

void SilenceGate::measure (const float* const* channels, int channelCount, int numSamples) noexcept
{
    level = 0.0;

    if (numSamples >= 1)
    {
        for (int channel = 0; channel < channelCount; ++channel)
        {
            // Four running sums, so that the loop vectorises.
            std::array<double, 4> squares {};
            const auto* x = channels[channel];
            int i = 0;

            for (; i + 4 <= numSamples; i += 4)
                for (int j = 0; j < 4; ++j)
                    squares[static_cast<std::size_t> (j)] += static_cast<double> (x[i + j]) * static_cast<double> (x[i + j]);

            // Leftover samples go to the first sum: of 10 samples, 8 are spread over the four sums
            // and 2 land here.
            for (; i < numSamples; ++i)
                squares[0] += static_cast<double> (x[i]) * static_cast<double> (x[i]);

            // Channel levels add up: an RMS of 0.001 in each of two channels gives 0.002.
            level += std::sqrt ((squares[0] + squares[1] + squares[2] + squares[3]) / numSamples);
        }
    }

    if (level < silenceLevel)
    {
        // The gate tests the count before this block: were silentBlocksBeforeGate 3, the fourth
        // silent block in a row would clear signalPresent. The count stops one above that limit,
        // so long silence cannot overflow it.
        const auto previousCount = silentBlockCount;

        if (silentBlockCount < silentBlocksBeforeGate + 1)
            ++silentBlockCount;

        if (previousCount >= silentBlocksBeforeGate)
            signalPresent = false;
    }
    else
    {
        silentBlockCount = 0;
        signalPresent = true;
    }
}

float OutputStage::pooledRms (const float* const* channels, int numSamples) noexcept
{
    if (numSamples <= 0)
        return 0.0f;

    // Eight running sums, so that the loop vectorises.
    constexpr int lanes = 8;
    std::array<float, lanes> squares {};

    for (int channel = 0; channel < numChannels; ++channel)
    {
        const auto* x = channels[channel];
        int i = 0;

        for (; i + lanes <= numSamples; i += lanes)
            for (int j = 0; j < lanes; ++j)
                squares[static_cast<std::size_t> (j)] += x[i + j] * x[i + j];

        for (; i < numSamples; ++i)
            squares[0] += x[i] * x[i];
    }

    auto sum = 0.0f;

    for (const auto s : squares)
        sum += s;

    // One mean over both channels: a constant 0.2 on the left and silence on the right give about
    // 0.141.
    return std::sqrt (sum / static_cast<float> (2 * numSamples));
}

void OutputStage::sanitise (float* samples, int numSamples, float limit) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const auto x = samples[i];
        const auto limited = std::min (std::max (x, -limit), limit);
        // Tests the sample as it came in, because the limits would turn an infinity into full
        // level and let NaN through.
        samples[i] = isFiniteSample (x) ? limited : 0.0f;
    }
}

MixFactors OutputStage::mixFactorsFor (const ParameterSnapshot& p) noexcept
{
    // The output gain acts on the wet part alone: mix 0.75 with a gain of 2 gives wet 1.5 and dry
    // 0.25.
    return { p.mixAmount * mapping::decibelKnobGain (p.outputValue), 1.0f - p.mixAmount };
}

bool OutputStage::process (float* const* output,
                           int numSamples,
                           const OutputSources& sources,
                           const ParameterSnapshot& p,
                           MixFactors previousMix,
                           const SilenceGate& gate,
                           DisplayFeed& feed) noexcept
{
    using juce::FloatVectorOperations;

    if (numSamples <= 0 || gate.isGated())
    {
        for (int channel = 0; channel < numChannels; ++channel)
            FloatVectorOperations::clear (output[channel], numSamples);

        feed.outputRms.store (0.0f);
        return false;
    }

    for (int channel = 0; channel < numChannels; ++channel)
    {
        if (p.auditionListen)
        {
            // The band-limited, input-gained reference that the detector hears.
            FloatVectorOperations::copy (output[channel], sources.reference[channel], numSamples);
        }
        else
        {
            const auto mix = mixFactorsFor (p);
            // Both ramps end on this block's factors, where the next block's ramps begin.
            ramp::copyWithMultiply (output[channel], sources.wet[channel], numSamples, previousMix.wet, mix.wet);
            ramp::addWithMultiply (output[channel], sources.dry[channel], numSamples, previousMix.dry, mix.dry);
        }

        // The delta source arrives already negated, so adding it subtracts the input.
        if (p.deltaListen)
            FloatVectorOperations::add (output[channel], sources.delta[channel], numSamples);
    }

    // Measured before the limits below, so the reading can exceed outputLimit.
    feed.outputRms.store (pooledRms (output, numSamples));
    feed.detectorRms.store (pooledRms (sources.detector, numSamples));

    for (int channel = 0; channel < numChannels; ++channel)
        sanitise (output[channel], numSamples, outputLimit);

    return true;
}
} // namespace tidewell
