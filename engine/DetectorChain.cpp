#include "engine/DetectorChain.h"

#include <juce_audio_formats/juce_audio_formats.h>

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

bool isFinite (float x) noexcept { return x - x == 0.0f; }
} // namespace

DetectorChain::DetectorChain() = default;

float DetectorChain::highPassCutoffHz (float lowPassValue) noexcept
{
    return std::clamp (minimumCutoffHz + highPassSpanHz * lowPassValue, minimumCutoffHz, maximumCutoffHz);
}

float DetectorChain::lowPassCutoffHz (float highPassValue, double sampleRateHz) noexcept
{
    const auto cutoff = std::clamp ((highPassValue - 1.0f) * lowPassSpanHz + maximumCutoffHz, minimumCutoffHz, maximumCutoffHz);
    return std::min (cutoff, static_cast<float> (sampleRateHz * lowPassLimitToSampleRate));
}

void DetectorChain::prepare (double sampleRateHz, int maximumBlockSamples, const void* impulseResponseWav, size_t impulseResponseBytes)
{
    sampleRate = sampleRateHz;
    const auto blockSamples = static_cast<juce::uint32> (std::max (1, maximumBlockSamples));

    loadImpulseResponse (impulseResponseWav, impulseResponseBytes);
    // Preparing runs the queued load on this thread, so the response is in use from the first block.
    carrierConvolution.prepare ({ sampleRate, blockSamples, static_cast<juce::uint32> (numChannels) });

    updateCoefficients (0.0f, 1.0f);
    filters.reset();
}

void DetectorChain::loadImpulseResponse (const void* wavData, size_t wavBytes)
{
    if (wavData == nullptr || wavBytes == 0)
    {
        carrierConvolution.reset();
        return;
    }

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    const std::unique_ptr<juce::AudioFormatReader> reader (
        formats.createReaderFor (std::make_unique<juce::MemoryInputStream> (wavData, wavBytes, false)));

    if (reader == nullptr || reader->lengthInSamples <= 0 || reader->numChannels == 0)
        return;

    juce::AudioBuffer<float> response (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
    reader->read (&response, 0, response.getNumSamples(), 0, true, true);

    // Given at the host rate, the response is used sample for sample at every rate, never resampled.
    carrierConvolution.loadImpulseResponse (std::move (response),
                                            sampleRate,
                                            juce::dsp::Convolution::Stereo::no,
                                            juce::dsp::Convolution::Trim::no,
                                            juce::dsp::Convolution::Normalise::no);
}

void DetectorChain::updateCoefficients (float lowPassValue, float highPassValue) noexcept
{
    filters.setCoefficients (sampleRate, lowPassCutoffHz (highPassValue, sampleRate), highPassCutoffHz (lowPassValue));
}

void DetectorChain::process (juce::dsp::AudioBlock<float> detector, juce::dsp::AudioBlock<float> reference, float targetFactor) noexcept
{
    const auto numSamples = static_cast<int> (detector.getNumSamples());
    const std::array<float*, BandLimitFilters::numStreams> streams { detector.getChannelPointer (0), detector.getChannelPointer (1),
                                                                      reference.getChannelPointer (0), reference.getChannelPointer (1) };
    filters.process (streams, numSamples);

    const juce::dsp::ProcessContextReplacing<float> context (detector);
    carrierConvolution.process (context);

    // Filters or the convolution fed a non-finite value would stay stuck: start them afresh.
    auto convolutionStuck = false;

    for (int s = 0; s < BandLimitFilters::numStreams; ++s)
    {
        if (numSamples > 0 && ! isFinite (streams[static_cast<std::size_t> (s)][numSamples - 1]))
        {
            filters.resetStream (s);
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
