#pragma once

#include <vector>

namespace tidewell
{
/** Resamples a short signal once, off the audio thread (an impulse response when the engine
    is prepared): each output sample is the band-limited interpolation of the input at its
    instant, a Kaiser-windowed sinc with its cutoff below the lower rate's Nyquist frequency
    (flat to 91 % of it, 120 dB down at it). The input counts as silent outside its samples,
    and the output lasts as long as the input. */
namespace bandLimitedResampler
{
std::vector<float> resample (const std::vector<float>& input, double fromHz, double toHz);
}
} // namespace tidewell
