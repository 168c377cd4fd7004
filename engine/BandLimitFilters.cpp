#include "engine/BandLimitFilters.h"

#include <juce_dsp/juce_dsp.h>

namespace tidewell
{
namespace
{
/** The library's own normalisation of {b0, b1, b2, a0, a1, a2}. */
BandLimitFilters::Coefficients normalised (const std::array<float, 6>& raw) noexcept
{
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
    lowPassStates[static_cast<std::size_t> (stream)] = {};
    highPassStates[static_cast<std::size_t> (stream)] = {};
}

void BandLimitFilters::process (const std::array<float*, numStreams>& streams, int numSamples) noexcept
{
    std::array<float, 2 * numStreams> low {}, high {};

    for (std::size_t s = 0; s < numStreams; ++s)
    {
        low[2 * s] = lowPassStates[s].lv1;
        low[2 * s + 1] = lowPassStates[s].lv2;
        high[2 * s] = highPassStates[s].lv1;
        high[2 * s + 1] = highPassStates[s].lv2;
    }

    kernels->filterFourStreams (streams.data(), numSamples, { lowPass.data(), highPass.data() }, low.data(), high.data());

    for (std::size_t s = 0; s < numStreams; ++s)
    {
        lowPassStates[s] = { low[2 * s], low[2 * s + 1] };
        highPassStates[s] = { high[2 * s], high[2 * s + 1] };

        // As the library does after every block.
        for (auto* state : { &lowPassStates[s], &highPassStates[s] })
        {
            juce::dsp::util::snapToZero (state->lv1);
            juce::dsp::util::snapToZero (state->lv2);
        }
    }
}
} // namespace tidewell
