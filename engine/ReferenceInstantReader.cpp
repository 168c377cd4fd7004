#include "engine/ReferenceInstantReader.h"

#include "engine/ReferenceBand.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace tidewell
{
namespace
{
constexpr std::int64_t referenceRateHz = 48000;
// Rates whose instants repeat after more than this many phases read the nearest row below.
constexpr std::int64_t mostPhases = 1024;
constexpr double kaiserBeta = 5.0; // about 55 dB of side lobes: flat to 0.45 of the rate

double besselI0 (double x) noexcept
{
    const auto quarterSquare = 0.25 * x * x;
    auto term = 1.0;
    auto sum = 1.0;

    for (int k = 1; term > 1.0e-17 * sum; ++k)
    {
        term *= quarterSquare / (static_cast<double> (k) * static_cast<double> (k));
        sum += term;
    }

    return sum;
}

/** Floor of a / b for b > 0. */
std::int64_t floorDivide (std::int64_t a, std::int64_t b) noexcept
{
    const auto q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

std::int64_t ceilDivide (std::int64_t a, std::int64_t b) noexcept
{
    return -floorDivide (-a, b);
}
} // namespace

bool ReferenceInstantReader::readsAt (double sampleRateHz) noexcept
{
    if (! referenceBand::holdsWholeBand (sampleRateHz) || sampleRateHz != std::floor (sampleRateHz) || sampleRateHz > 1.0e7)
        return false;

    return static_cast<std::int64_t> (sampleRateHz) % referenceRateHz != 0;
}

void ReferenceInstantReader::prepare (double sampleRateHz, int numStreams, int maximumBlockSamples)
{
    active = readsAt (sampleRateHz);
    streams.assign (active ? static_cast<std::size_t> (numStreams) : 0u, {});

    if (! active)
        return;

    const auto rate = static_cast<std::int64_t> (sampleRateHz);
    const auto common = std::gcd (rate, referenceRateHz);
    numerator = rate / common;
    denominator = referenceRateHz / common;
    phasesPerSample = std::min (denominator, mostPhases);

    // Row p interpolates at p / phasesPerSample of a sample after the sample before the
    // instant; tap t weighs the sample t - halfTaps + 1 after that one. Each row sums to 1.
    coefficients.assign (static_cast<std::size_t> (phasesPerSample * numTaps), 0.0f);
    const auto windowScale = 1.0 / besselI0 (kaiserBeta);

    for (std::int64_t p = 0; p < phasesPerSample; ++p)
    {
        const auto fraction = static_cast<double> (p) / static_cast<double> (phasesPerSample);
        double row[numTaps] {};
        auto sum = 0.0;

        for (int t = 0; t < numTaps; ++t)
        {
            const auto offset = static_cast<double> (t - halfTaps + 1) - fraction;
            const auto r = offset / static_cast<double> (halfTaps);
            const auto sinc = offset == 0.0 ? 1.0 : std::sin (M_PI * offset) / (M_PI * offset);
            row[t] = std::abs (r) >= 1.0 ? 0.0 : sinc * besselI0 (kaiserBeta * std::sqrt (1.0 - r * r)) * windowScale;
            sum += row[t];
        }

        for (int t = 0; t < numTaps; ++t)
            coefficients[static_cast<std::size_t> (p * numTaps + t)] = static_cast<float> (row[t] / sum);
    }

    for (auto& stream : streams)
        stream.samples.assign (static_cast<std::size_t> (numTaps - 1 + std::max (1, maximumBlockSamples)), 0.0f);

    reset();
}

void ReferenceInstantReader::reset() noexcept
{
    for (auto& stream : streams)
    {
        std::fill (stream.samples.begin(), stream.samples.end(), 0.0f);
        stream.started = false;
    }
}

ReferenceInstantReader::Instant ReferenceInstantReader::locate (std::int64_t instant) const noexcept
{
    const auto scaled = instant * numerator;
    const auto before = floorDivide (scaled, denominator);
    return placed ({ before, 0, scaled - before * denominator, 0 });
}

ReferenceInstantReader::Instant ReferenceInstantReader::next (const Instant& instant) const noexcept
{
    auto before = instant.before + numerator / denominator;
    auto remainder = instant.remainder + numerator % denominator;

    if (remainder >= denominator)
    {
        remainder -= denominator;
        ++before;
    }

    return placed ({ before, 0, remainder, 0 });
}

ReferenceInstantReader::Instant ReferenceInstantReader::placed (Instant instant) const noexcept
{
    instant.nearest = instant.before + (2 * instant.remainder >= denominator ? 1 : 0);
    instant.phase = phasesPerSample == denominator ? instant.remainder : instant.remainder * phasesPerSample / denominator;
    return instant;
}

float ReferenceInstantReader::read (const Instant& instant, const float* buffer, std::int64_t firstPosition) const noexcept
{
    const float* const row = coefficients.data() + instant.phase * numTaps;
    const float* const taps = buffer + (instant.before - firstPosition + halfTaps);
    // Eight partial sums, so that the loop vectorises, always added in the same order.
    constexpr int lanes = 8;
    static_assert (numTaps % lanes == 0);
    float sums[lanes] {};

    for (int t = 0; t < numTaps; t += lanes)
        for (int j = 0; j < lanes; ++j)
            sums[j] += row[t + j] * taps[t + j];

    return std::abs (((sums[0] + sums[1]) + (sums[2] + sums[3])) + ((sums[4] + sums[5]) + (sums[6] + sums[7])));
}

float ReferenceInstantReader::process (int streamIndex, const float* samples, float* kept, int numSamples, std::int64_t firstPosition) noexcept
{
    if (! active || streamIndex < 0 || static_cast<std::size_t> (streamIndex) >= streams.size() || numSamples <= 0)
        return 0.0f;

    auto& stream = streams[static_cast<std::size_t> (streamIndex)];
    const auto capacity = static_cast<int> (stream.samples.size()) - (numTaps - 1);

    // Longer than prepared for: in pieces.
    if (numSamples > capacity)
    {
        auto late = 0.0f;

        for (int offset = 0; offset < numSamples; offset += capacity)
            late = std::max (late, process (streamIndex, samples + offset, kept + offset, std::min (capacity, numSamples - offset), firstPosition + offset));

        return late;
    }

    if (! stream.started || firstPosition != stream.nextPosition)
    {
        // The first instant nearest a sample at or after firstPosition.
        stream.nextInstant = ceilDivide (2 * denominator * firstPosition - denominator, 2 * numerator);
        stream.pendingInstant = stream.nextInstant;
        stream.started = true;
    }

    float* const buffer = stream.samples.data();
    std::copy (samples, samples + numSamples, buffer + (numTaps - 1));
    std::fill (kept, kept + numSamples, 0.0f);

    const auto lastPosition = firstPosition + numSamples - 1;
    auto late = 0.0f;

    // The earlier blocks' last instants, now that the samples after them are here.
    for (auto instant = locate (stream.pendingInstant); stream.pendingInstant < stream.nextInstant; ++stream.pendingInstant, instant = next (instant))
    {
        if (instant.before + halfTaps > lastPosition)
            break;

        late = std::max (late, read (instant, buffer, firstPosition));
    }

    for (auto instant = locate (stream.nextInstant);; ++stream.nextInstant, instant = next (instant))
    {
        if (instant.nearest > lastPosition)
            break;

        auto& slot = kept[instant.nearest - firstPosition];

        if (stream.pendingInstant == stream.nextInstant && instant.before + halfTaps <= lastPosition)
        {
            slot = std::max (slot, read (instant, buffer, firstPosition));
            ++stream.pendingInstant;
        }
        else
        {
            slot = std::max (slot, std::abs (buffer[instant.nearest - firstPosition + (numTaps - 1)]));
        }
    }

    std::copy (buffer + numSamples, buffer + numSamples + (numTaps - 1), buffer);
    stream.nextPosition = firstPosition + numSamples;
    return late;
}
} // namespace tidewell
