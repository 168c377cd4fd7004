#include "engine/ReferenceInstantReader.h"

#include "engine/BesselI0.h"
#include "engine/ReferenceBand.h"

#include <algorithm>
#include <array>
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
    buffers.assign (active ? static_cast<std::size_t> (std::clamp (numStreams, 0, maximumStreams)) : 0u, {});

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

    for (auto& buffer : buffers)
        buffer.assign (static_cast<std::size_t> (numTaps - 1 + std::max (1, maximumBlockSamples)), 0.0f);

    reset();
}

void ReferenceInstantReader::reset() noexcept
{
    for (auto& buffer : buffers)
        std::fill (buffer.begin(), buffer.end(), 0.0f);

    started = false;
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

void ReferenceInstantReader::process (const float* const* samples, float* const* kept, float* late, int numSamples, std::int64_t firstPosition) noexcept
{
    const auto numStreams = buffers.size();

    for (std::size_t s = 0; s < numStreams; ++s)
        late[s] = 0.0f;

    if (! active || numSamples <= 0 || buffers.empty())
        return;

    const auto capacity = static_cast<int> (buffers.front().size()) - (numTaps - 1);

    // Longer than prepared for: in pieces.
    if (numSamples > capacity)
    {
        std::array<const float*, maximumStreams> pieceSamples {};
        std::array<float*, maximumStreams> pieceKept {};
        std::array<float, maximumStreams> pieceLate {};

        for (int offset = 0; offset < numSamples; offset += capacity)
        {
            for (std::size_t s = 0; s < numStreams; ++s)
            {
                pieceSamples[s] = samples[s] + offset;
                pieceKept[s] = kept[s] + offset;
            }

            process (pieceSamples.data(), pieceKept.data(), pieceLate.data(), std::min (capacity, numSamples - offset), firstPosition + offset);

            for (std::size_t s = 0; s < numStreams; ++s)
                late[s] = std::max (late[s], pieceLate[s]);
        }

        return;
    }

    if (! started || firstPosition != nextPosition)
    {
        // The first instant nearest a sample at or after firstPosition.
        nextInstant = ceilDivide (2 * denominator * firstPosition - denominator, 2 * numerator);
        pendingInstant = nextInstant;
        started = true;
    }

    for (std::size_t s = 0; s < numStreams; ++s)
    {
        std::copy (samples[s], samples[s] + numSamples, buffers[s].data() + (numTaps - 1));
        std::fill (kept[s], kept[s] + numSamples, 0.0f);
    }

    const auto lastPosition = firstPosition + numSamples - 1;

    // The earlier blocks' last instants, now that the samples after them are here.
    for (auto instant = locate (pendingInstant); pendingInstant < nextInstant; ++pendingInstant, instant = next (instant))
    {
        if (instant.before + halfTaps > lastPosition)
            break;

        for (std::size_t s = 0; s < numStreams; ++s)
            late[s] = std::max (late[s], read (instant, buffers[s].data(), firstPosition));
    }

    for (auto instant = locate (nextInstant);; ++nextInstant, instant = next (instant))
    {
        if (instant.nearest > lastPosition)
            break;

        const auto slot = static_cast<std::size_t> (instant.nearest - firstPosition);

        if (pendingInstant == nextInstant && instant.before + halfTaps <= lastPosition)
        {
            for (std::size_t s = 0; s < numStreams; ++s)
                kept[s][slot] = std::max (kept[s][slot], read (instant, buffers[s].data(), firstPosition));

            ++pendingInstant;
        }
        else
        {
            for (std::size_t s = 0; s < numStreams; ++s)
                kept[s][slot] = std::max (kept[s][slot], std::abs (buffers[s][slot + (numTaps - 1)]));
        }
    }

    for (auto& buffer : buffers)
        std::copy (buffer.data() + numSamples, buffer.data() + numSamples + (numTaps - 1), buffer.data());

    nextPosition = firstPosition + numSamples;
}
} // namespace tidewell
