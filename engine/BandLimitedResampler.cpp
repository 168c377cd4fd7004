#include "engine/BandLimitedResampler.h"

#include "engine/BesselI0.h"

#include <algorithm>
#include <cmath>

namespace tidewell::bandLimitedResampler
{
namespace
{
// Flat to the passband edge and 120 dB down at the lower rate's Nyquist frequency, both as
// shares of that frequency.
constexpr double passbandEdge = 0.91;
constexpr double stopbandEdge = 1.0;
constexpr double stopbandAttenuationDb = 120.0;

/** The kernel sampled finely enough that straight lines between its points stay within
    about -110 dB of it, so that each tap costs a look-up instead of a Bessel series. */
class Kernel
{
public:
    Kernel (double fromHz, double toHz)
    {
        // Kaiser's design rules, with the transition band measured in cycles per input sample.
        const auto lowerNyquist = 0.5 * std::min (fromHz, toHz) / fromHz;
        const auto transition = (stopbandEdge - passbandEdge) * lowerNyquist;
        const auto beta = 0.1102 * (stopbandAttenuationDb - 8.7);
        const auto taps = (stopbandAttenuationDb - 7.95) / (2.285 * 2.0 * M_PI * transition);
        const auto cutoff = 0.5 * (passbandEdge + stopbandEdge) * lowerNyquist; // cycles per input sample
        halfWidth = 0.5 * taps;

        const auto zeroCrossingSpacing = 0.5 / cutoff;
        pointsPerSample = pointsPerZeroCrossing / zeroCrossingSpacing;
        const auto windowScale = 1.0 / besselI0 (beta);
        table.resize (static_cast<size_t> (std::ceil (halfWidth * pointsPerSample)) + 2);

        for (size_t k = 0; k < table.size(); ++k)
        {
            const auto offset = static_cast<double> (k) / pointsPerSample;
            const auto r = offset / halfWidth;
            const auto x = 2.0 * cutoff * offset;
            const auto sinc = x == 0.0 ? 1.0 : std::sin (M_PI * x) / (M_PI * x);
            table[k] = r >= 1.0 ? 0.0 : 2.0 * cutoff * sinc * besselI0 (beta * std::sqrt (1.0 - r * r)) * windowScale;
        }
    }

    double getHalfWidth() const noexcept { return halfWidth; }

    /** At offset input samples from the centre, |offset| below the half width. */
    double at (double offset) const noexcept
    {
        const auto position = std::abs (offset) * pointsPerSample;
        const auto k = static_cast<size_t> (position);
        const auto t = position - static_cast<double> (k);
        return table[k] + t * (table[k + 1] - table[k]);
    }

private:
    static constexpr double pointsPerZeroCrossing = 512.0;

    std::vector<double> table;
    double halfWidth = 0.0; // input samples either side
    double pointsPerSample = 0.0;
};
} // namespace

std::vector<float> resample (const std::vector<float>& input, double fromHz, double toHz)
{
    if (input.empty() || ! (fromHz > 0.0) || ! (toHz > 0.0))
        return input;

    const Kernel kernel (fromHz, toHz);
    const auto inputLength = static_cast<long> (input.size());
    const auto step = fromHz / toHz; // input samples per output sample
    std::vector<float> output (static_cast<size_t> (std::ceil (static_cast<double> (inputLength) / step)));

    for (size_t m = 0; m < output.size(); ++m)
    {
        const auto centre = static_cast<double> (m) * step;
        const auto first = std::max (0L, static_cast<long> (std::ceil (centre - kernel.getHalfWidth())));
        const auto last = std::min (inputLength - 1, static_cast<long> (std::floor (centre + kernel.getHalfWidth())));
        auto sum = 0.0;

        for (auto n = first; n <= last; ++n)
            sum += static_cast<double> (input[static_cast<size_t> (n)]) * kernel.at (centre - static_cast<double> (n));

        output[m] = static_cast<float> (sum);
    }

    return output;
}
} // namespace tidewell::bandLimitedResampler
