/*
 * Runs each stream through a low-pass section and then a high-pass section, in place, with one
 * coefficient set per filter type shared by the streams. Each section's two state values carry
 * over between blocks, and changing the coefficients leaves them alone.
 */
#include "engine/BandLimitFilters.h"

#include <juce_dsp/juce_dsp.h>

namespace tidewell
{
namespace
{
/** The library's own normalisation of {b0, b1, b2, a0, a1, a2}. */
BandLimitFilters::Coefficients normalised (const std::array<float, 6>& raw) noexcept
{
    // Division by a0 makes it 1, so it need not be stored: with a0 = 4, a b0 of 2 becomes 0.5. A
    // zero a0 gives all-zero coefficients, hence silence once the states have drained.
    const auto a0Inverse = raw[3] != 0.0f ? 1.0f / raw[3] : 0.0f;
    return { raw[0] * a0Inverse, raw[1] * a0Inverse, raw[2] * a0Inverse, raw[4] * a0Inverse, raw[5] * a0Inverse };
}
} // namespace

void BandLimitFilters::setCoefficients (double sampleRateHz, float lowPassCutoffHz, float highPassCutoffHz) noexcept
{
    using Designs = juce::dsp::IIR::ArrayCoefficients<float>;
    lowPass = normalised (Designs::makeLowPass (sampleRateHz, lowPassCutoffHz));
    highPass = normalised (Designs::makeHighPass (sampleRateHz, highPassCutoffHz));
}

void BandLimitFilters::reset() noexcept
{
    lowPassStates.fill ({});
    highPassStates.fill ({});
}

void BandLimitFilters::resetStream (int stream) noexcept
{
    // The feedback would otherwise carry a NaN into every later sample of this stream.
    lowPassStates[static_cast<std::size_t> (stream)] = {};
    highPassStates[static_cast<std::size_t> (stream)] = {};
}

void BandLimitFilters::process (const std::array<float*, numStreams>& streams, int numSamples) noexcept
{
    const auto [lb0, lb1, lb2, la1, la2] = lowPass;
    const auto [hb0, hb1, hb2, ha1, ha2] = highPass;
    // Local copies cannot overlap the sample buffers, so the states can stay in registers; they
    // must be written back at the end.
    auto low = lowPassStates;
    auto high = highPassStates;

    for (int i = 0; i < numSamples; ++i)
    {
        for (std::size_t s = 0; s < numStreams; ++s)
        {
            const auto input = streams[s][i];
            const auto lowOut = (input * lb0) + low[s].lv1;
            // Uses lv2 before the next line replaces it, so it still holds the previous sample's
            // value.
            low[s].lv1 = (input * lb1) - (lowOut * la1) + low[s].lv2;
            low[s].lv2 = (input * lb2) - (lowOut * la2);

            const auto highOut = (lowOut * hb0) + high[s].lv1;
            high[s].lv1 = (lowOut * hb1) - (highOut * ha1) + high[s].lv2;
            high[s].lv2 = (lowOut * hb2) - (highOut * ha2);

            streams[s][i] = highOut;
        }
    }

    // As the library does after every block.
    for (std::size_t s = 0; s < numStreams; ++s)
    {
        for (auto* state : { &low[s], &high[s] })
        {
            juce::dsp::util::snapToZero (state->lv1);
            juce::dsp::util::snapToZero (state->lv2);
        }
    }

    lowPassStates = low;
    highPassStates = high;
}
} // namespace tidewell
