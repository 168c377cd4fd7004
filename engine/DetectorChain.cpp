/*
 * Runs four streams through the band-limiting filters in place, then takes the detector pair on
 * through the convolution and a final gain; the reference pair leaves after the filters. prepare
 * stores the rate that the cutoffs are limited by, so it must precede updateCoefficients and
 * process. A stream whose block ends on a non-finite value has its filter state cleared before the
 * next block.
 */
#include "engine/DetectorChain.h"

#include "engine/FiniteSample.h"

#include <algorithm>
#include <cmath>

namespace tidewell
{
namespace
{
constexpr float minimumCutoffHz = 20.0f;
constexpr float maximumCutoffHz = 20000.0f;
constexpr float highPassSpanHz = 180.0f;
constexpr float lowPassSpanHz = 18000.0f;
/** Where the low-pass stops below Nyquist at low sample rates: 95 % of it, which leaves
    44.1 kHz and above untouched. */
constexpr double lowPassLimitToSampleRate = 0.475;
} // namespace

DetectorChain::DetectorChain() = default;

float DetectorChain::highPassCutoffHz (float lowPassValue) noexcept
{
    return std::clamp (minimumCutoffHz + highPassSpanHz * lowPassValue, minimumCutoffHz, maximumCutoffHz);
}

float DetectorChain::lowPassCutoffHz (float highPassValue, double sampleRateHz) noexcept
{
    // A value of 1 gives 20 kHz, 0.5 gives 11 kHz and 0 gives 2 kHz. At a 32 kHz sample rate the
    // limit below lowers the first to 15.2 kHz.
    const auto cutoff = std::clamp ((highPassValue - 1.0f) * lowPassSpanHz + maximumCutoffHz, minimumCutoffHz, maximumCutoffHz);
    return std::min (cutoff, static_cast<float> (sampleRateHz * lowPassLimitToSampleRate));
}

void DetectorChain::prepare (double sampleRateHz, int maximumBlockSamples, const void* impulseResponseWav, size_t impulseResponseBytes)
{
    sampleRate = sampleRateHz;

    // Resampled to the engine's rate, so that the detector weighs the same band at every rate.
    carrierConvolution.loadImpulseResponse (impulseResponseWav, impulseResponseBytes);
    // A loaded response takes effect here, so the load has to come first.
    carrierConvolution.prepare (sampleRateHz, maximumBlockSamples);

    // The widest band, 20 Hz to 20 kHz where the rate allows it, applies until the next update.
    updateCoefficients (0.0f, 1.0f);
    reset();
}

void DetectorChain::reset() noexcept
{
    filters.reset();
    carrierConvolution.reset();
}

void DetectorChain::updateCoefficients (float lowPassValue, float highPassValue) noexcept
{
    // The values cross over: highPassValue sets the low-pass cutoff, passed first, and
    // lowPassValue the high-pass cutoff.
    filters.setCoefficients (sampleRate, lowPassCutoffHz (highPassValue, sampleRate), highPassCutoffHz (lowPassValue));
}

void DetectorChain::process (juce::dsp::AudioBlock<float> detector, juce::dsp::AudioBlock<float> reference, float targetFactor) noexcept
{
    const auto numSamples = static_cast<int> (detector.getNumSamples());
    const std::array<float*, BandLimitFilters::numStreams> streams { detector.getChannelPointer (0), detector.getChannelPointer (1),
                                                                     reference.getChannelPointer (0), reference.getChannelPointer (1) };
    filters.process (streams, numSamples);

    float* const detectorChannels[] = { streams[0], streams[1] };
    carrierConvolution.process (detectorChannels, numSamples);

    // Filters or the convolution fed a non-finite value would stay stuck: start them afresh.
    auto convolutionStuck = false;

    for (int s = 0; s < BandLimitFilters::numStreams; ++s)
    {
        // The count check keeps an empty block from reading index -1.
        if (numSamples > 0 && ! isFiniteSample (streams[static_cast<std::size_t> (s)][numSamples - 1]))
        {
            filters.resetStream (s);
            // Streams 0 and 1 feed the convolution; a non-finite reference stream leaves its
            // history alone.
            convolutionStuck = convolutionStuck || s < numChannels;
        }
    }

    if (convolutionStuck)
        carrierConvolution.reset();

    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* samples = streams[static_cast<std::size_t> (channel)];

        for (int i = 0; i < numSamples; ++i)
            samples[i] = samples[i] * detectorTrim * targetFactor;
    }
}
} // namespace tidewell
