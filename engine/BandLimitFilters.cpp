#include "engine/BandLimitFilters.h"

#include "engine/ReferenceBand.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>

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

constexpr double referenceRateHz = 48000.0;

using Complex = std::complex<double>;

/** The response of the reference rate's low-pass at frequencyHz. */
Complex referenceLowPassResponse (double cutoffHz, double frequencyHz) noexcept
{
    const auto n = 1.0 / std::tan (juce::MathConstants<double>::pi * cutoffHz / referenceRateHz);
    const auto c1 = 1.0 / (1.0 + juce::MathConstants<double>::sqrt2 * n + n * n);
    const auto z1 = std::polar (1.0, -2.0 * juce::MathConstants<double>::pi * frequencyHz / referenceRateHz);
    const auto z2 = z1 * z1;
    return (c1 + 2.0 * c1 * z1 + c1 * z2) / (1.0 + c1 * 2.0 * (1.0 - n * n) * z1 + c1 * (1.0 - juce::MathConstants<double>::sqrt2 * n + n * n) * z2);
}

/** Solves the n x n system m x = the column after it (Gaussian elimination, partial pivoting),
    leaving x in that column. */
template <std::size_t n>
bool solve (std::array<std::array<double, n + 1>, n>& m) noexcept
{
    for (std::size_t c = 0; c < n; ++c)
    {
        auto pivot = c;

        for (auto r = c + 1; r < n; ++r)
            if (std::abs (m[r][c]) > std::abs (m[pivot][c]))
                pivot = r;

        if (std::abs (m[pivot][c]) < 1.0e-300)
            return false;

        std::swap (m[c], m[pivot]);

        for (auto r = c + 1; r < n; ++r)
        {
            const auto f = m[r][c] / m[c][c];

            for (auto k = c; k <= n; ++k)
                m[r][k] -= f * m[c][k];
        }
    }

    for (auto c = n; c-- > 0;)
    {
        for (auto k = c + 1; k < n; ++k)
            m[c][n] -= m[c][k] * m[k][n];

        m[c][n] /= m[c][c];
    }

    return true;
}

/** The numerator that, over the poles of a1 and a2, follows target at the points in z1 best
    (least squares). */
template <std::size_t points>
bool fitNumerator (const std::array<Complex, points>& z1, const std::array<Complex, points>& target, double a1, double a2, std::array<double, 5>& x) noexcept
{
    std::array<std::array<double, 4>, 3> normal {};

    for (std::size_t k = 0; k < points; ++k)
    {
        const auto z = z1[k];
        const auto inverseA = 1.0 / (1.0 + a1 * z + a2 * z * z);
        const std::array<Complex, 4> row { inverseA, z * inverseA, z * z * inverseA, target[k] };

        for (std::size_t r = 0; r < 3; ++r)
            for (std::size_t c = 0; c < 4; ++c)
                normal[r][c] += row[r].real() * row[c].real() + row[r].imag() * row[c].imag();
    }

    if (! solve<3> (normal))
        return false;

    x = { normal[0][3], normal[1][3], normal[2][3], a1, a2 };
    return true;
}

/** A low-pass at sampleRateHz whose response up to 20 kHz (up to 41 % of the rate where that
    is lower) follows the reference rate's design in magnitude and phase: a least-squares fit
    of the second-order section (Steiglitz-McBride iterations) with unity gain at DC. Where the
    fit's poles leave the unit circle (near the Nyquist frequency at 44.1 kHz) they are
    reflected into it and the numerator fitted again. The library's design for the same cutoff
    droops 0.8 dB at 15 kHz at 96 kHz and 0.02 dB at 44.1 kHz where the reference rate's
    droops 0.1 dB, and that changed the held reference peaks. False if no stable section fits. */
bool fitLowPass (double sampleRateHz, double cutoffHz, BandLimitFilters::Coefficients& result) noexcept
{
    constexpr int points = 48;
    constexpr int iterations = 4;
    const auto topHz = std::min (20000.0, 0.41 * sampleRateHz);
    constexpr std::size_t unknowns = 5; // b0, b1, b2, a1, a2

    std::array<Complex, points> z1 {}, target {}, weight {};

    for (std::size_t k = 0; k < points; ++k)
    {
        const auto f = topHz * static_cast<double> (k) / static_cast<double> (points - 1);
        z1[k] = std::polar (1.0, -2.0 * juce::MathConstants<double>::pi * f / sampleRateHz);
        target[k] = referenceLowPassResponse (cutoffHz, f);
        weight[k] = 1.0;
    }

    std::array<double, unknowns> x {};

    for (int iteration = 0; iteration < iterations; ++iteration)
    {
        // B (z) - H (z) (A (z) - 1) = H (z), weighted by the last iteration's 1 / A (z).
        std::array<std::array<double, unknowns + 1>, unknowns> normal {};

        for (std::size_t k = 0; k < points; ++k)
        {
            const auto z = z1[k];
            const auto h = target[k];
            const auto w = weight[k];
            const std::array<Complex, unknowns + 1> row { w, z * w, z * z * w, -h * z * w, -h * z * z * w, h * w };

            for (std::size_t r = 0; r < unknowns; ++r)
                for (std::size_t c = 0; c <= unknowns; ++c)
                    normal[r][c] += row[r].real() * row[c].real() + row[r].imag() * row[c].imag();
        }

        if (! solve<unknowns> (normal))
            return false;

        for (std::size_t r = 0; r < unknowns; ++r)
            x[r] = normal[r][unknowns];

        for (std::size_t k = 0; k < points; ++k)
            weight[k] = 1.0 / (1.0 + x[3] * z1[k] + x[4] * z1[k] * z1[k]);
    }

    const auto isStable = [] (double a1, double a2) { return std::abs (a2) < 0.999 && std::abs (a1) < 1.0 + a2 - 1.0e-6; };

    if (! isStable (x[3], x[4]))
    {
        // The poles, roots of z^2 + a1 z + a2, each outside the unit circle moved to 1 / conj (p).
        const auto root = std::sqrt (Complex (x[3] * x[3] - 4.0 * x[4]));
        auto p1 = 0.5 * (-x[3] + root), p2 = 0.5 * (-x[3] - root);

        for (auto* p : { &p1, &p2 })
            if (std::abs (*p) > 1.0)
                *p = 1.0 / std::conj (*p);

        if (! fitNumerator (z1, target, -(p1 + p2).real(), (p1 * p2).real(), x))
            return false;
    }

    const auto [b0, b1, b2, a1, a2] = x;

    // Poles inside the unit circle, with a margin.
    if (! isStable (a1, a2) || b0 + b1 + b2 == 0.0)
        return false;

    const auto dcGain = (1.0 + a1 + a2) / (b0 + b1 + b2);
    result = { static_cast<float> (b0 * dcGain), static_cast<float> (b1 * dcGain), static_cast<float> (b2 * dcGain), static_cast<float> (a1), static_cast<float> (a2) };
    return true;
}
} // namespace

void BandLimitFilters::setCoefficients (double sampleRateHz, float lowPassCutoffHz, float highPassCutoffHz) noexcept
{
    using Designs = juce::dsp::IIR::ArrayCoefficients<float>;
    highPass = normalised (Designs::makeHighPass (sampleRateHz, highPassCutoffHz));

    if (sampleRateHz == designedRateHz && lowPassCutoffHz == designedLowPassHz)
        return;

    designedRateHz = sampleRateHz;
    designedLowPassHz = lowPassCutoffHz;

    // At the reference rate, and below the rates its band fits, the library's design.
    if (sampleRateHz == referenceRateHz || ! referenceBand::holdsWholeBand (sampleRateHz) || ! fitLowPass (sampleRateHz, static_cast<double> (lowPassCutoffHz), lowPass))
        lowPass = normalised (Designs::makeLowPass (sampleRateHz, lowPassCutoffHz));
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
