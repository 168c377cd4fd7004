#pragma once

#include "engine/BandLimitFilters.h"
#include "engine/CarrierConvolution.h"

#include <juce_dsp/juce_dsp.h>

#include <cstddef>
#include <cstdint>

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

    /** Loads the impulse response (WAV bytes; null or empty keeps the one in use, starting it
        afresh) and prepares the filters and the convolution for blocks of up to
        maximumBlockSamples. */
    void prepare (double sampleRateHz, int maximumBlockSamples, const void* impulseResponseWav, size_t impulseResponseBytes);

    /** Clears the filters and the convolution, as prepare leaves them. */
    void reset() noexcept;

    /** Recomputes the filters' coefficients in place (no allocation). */
    void updateCoefficients (float lowPassValue, float highPassValue) noexcept;

    /** Before a block that starts at timelineSamples: keeps the convolution's partitions on
        the timeline (CarrierConvolution::alignTo). */
    void alignTo (std::int64_t timelineSamples) noexcept { carrierConvolution.alignTo (timelineSamples); }

    /** Filters both paths, then convolves and scales the detector. */
    void process (juce::dsp::AudioBlock<float> detector, juce::dsp::AudioBlock<float> reference, float targetFactor) noexcept;

    /** "lowPass" sets the high-pass filters: 20..200 Hz. */
    static float highPassCutoffHz (float lowPassValue) noexcept;
    /** "highPass" sets the low-pass filters: 2..20 kHz, kept below Nyquist at low rates. */
    static float lowPassCutoffHz (float highPassValue, double sampleRateHz) noexcept;

    int getImpulseResponseLength() const noexcept { return carrierConvolution.getImpulseResponseLength(); }

private:
    BandLimitFilters filters;
    CarrierConvolution carrierConvolution;
    double sampleRate = 48000.0;
};
} // namespace tidewell
