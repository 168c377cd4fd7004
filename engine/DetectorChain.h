#pragma once

#include "engine/BandLimitFilters.h"

#include <juce_dsp/juce_dsp.h>

#include <cstddef>

namespace tidewell
{
/** Band-limits the detector and reference copies and gives the detector the carrier's
    colour: low-pass, high-pass, convolution with the carrier impulse response, then the
    target scaling. Both copies share the same cutoffs. */
class DetectorChain
{
public:
    static constexpr int numChannels = 2;
    /** Calibrates the convolved detector against the reference path. */
    static constexpr float detectorTrim = 0.464f;

    DetectorChain();

    /** Loads the impulse response (WAV bytes; null or empty leaves the convolution as it is,
        reset) and prepares the filters and the convolution for blocks of up to
        maximumBlockSamples. */
    void prepare (double sampleRateHz, int maximumBlockSamples, const void* impulseResponseWav, size_t impulseResponseBytes);

    /** Recomputes the filters' coefficients in place (no allocation). */
    void updateCoefficients (float lowPassValue, float highPassValue) noexcept;

    /** Filters both paths, then convolves and scales the detector. */
    void process (juce::dsp::AudioBlock<float> detector, juce::dsp::AudioBlock<float> reference, float targetFactor) noexcept;

    /** "lowPass" sets the high-pass filters: 20..200 Hz. */
    static float highPassCutoffHz (float lowPassValue) noexcept;
    /** "highPass" sets the low-pass filters: 2..20 kHz, kept below Nyquist at low rates. */
    static float lowPassCutoffHz (float highPassValue, double sampleRateHz) noexcept;

    int getImpulseResponseLength() const { return carrierConvolution.getCurrentIRSize(); }

private:
    void loadImpulseResponse (const void* wavData, size_t wavBytes);

    BandLimitFilters filters;
    juce::dsp::ConvolutionMessageQueue convolutionQueue; // must outlive carrierConvolution
    juce::dsp::Convolution carrierConvolution { juce::dsp::Convolution::Latency { 0 }, convolutionQueue };
    double sampleRate = 48000.0;
};
} // namespace tidewell
