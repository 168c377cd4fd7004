#include "engine/ReferenceInstantReader.h"

#include "engine/BesselI0.h"
#include "engine/ReferenceBand.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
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

void ReferenceInstantReader::prepare (double sampleRateHz, int streams, int maximumBlockSamples)
{
    active = readsAt (sampleRateHz);
    numStreams = active ? static_cast<std::size_t> (std::clamp (streams, 0, maximumStreams)) : 0u;
    frames.clear();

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

    frames.assign (static_cast<std::size_t> (numTaps - 1 + std::max (1, maximumBlockSamples)) * maximumStreams, 0.0f);

    reset();
}

void ReferenceInstantReader::reset() noexcept
{
    std::fill (frames.begin(), frames.end(), 0.0f);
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

void ReferenceInstantReader::read (const Instant& instant, std::int64_t firstPosition, float* magnitudes) const noexcept
{
    // A lane a stream. Each stream's taps go into eight partial sums, tap t into sum t mod 8,
    // always added in the same order.
    using Streams = float __attribute__ ((vector_size (maximumStreams * sizeof (float))));
    constexpr int partialSums = 8;
    static_assert (numTaps % partialSums == 0);
    const float* const row = coefficients.data() + instant.phase * numTaps;
    const float* const taps = frames.data() + static_cast<std::size_t> (instant.before - firstPosition + halfTaps) * maximumStreams;
    Streams sums[partialSums] {};

    for (int t = 0; t < numTaps; t += partialSums)
    {
        for (int j = 0; j < partialSums; ++j)
        {
            Streams samples;
            std::memcpy (&samples, taps + (t + j) * maximumStreams, sizeof (samples));
            sums[j] += row[t + j] * samples;
        }
    }

    const auto total = ((sums[0] + sums[1]) + (sums[2] + sums[3])) + ((sums[4] + sums[5]) + (sums[6] + sums[7]));

    for (std::size_t s = 0; s < numStreams; ++s)
        magnitudes[s] = std::abs (total[s]);
}

void ReferenceInstantReader::process (const float* const* samples, float* const* kept, float* late, int numSamples, std::int64_t firstPosition) noexcept
{
    for (std::size_t s = 0; s < numStreams; ++s)
        late[s] = 0.0f;

    if (! active || numSamples <= 0 || numStreams == 0)
        return;

    const auto capacity = static_cast<int> (frames.size() / maximumStreams) - (numTaps - 1);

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
        for (int i = 0; i < numSamples; ++i)
            sampleAt (static_cast<std::size_t> (numTaps - 1 + i), s) = samples[s][i];

        std::fill (kept[s], kept[s] + numSamples, 0.0f);
    }

    const auto lastPosition = firstPosition + numSamples - 1;
    std::array<float, maximumStreams> magnitudes {};

    // The earlier blocks' last instants, now that the samples after them are here.
    for (auto instant = locate (pendingInstant); pendingInstant < nextInstant; ++pendingInstant, instant = next (instant))
    {
        if (instant.before + halfTaps > lastPosition)
            break;

        read (instant, firstPosition, magnitudes.data());

        for (std::size_t s = 0; s < numStreams; ++s)
            late[s] = std::max (late[s], magnitudes[s]);
    }

    for (auto instant = locate (nextInstant);; ++nextInstant, instant = next (instant))
    {
        if (instant.nearest > lastPosition)
            break;

        const auto slot = static_cast<std::size_t> (instant.nearest - firstPosition);

        if (pendingInstant == nextInstant && instant.before + halfTaps <= lastPosition)
        {
            read (instant, firstPosition, magnitudes.data());

            for (std::size_t s = 0; s < numStreams; ++s)
                kept[s][slot] = std::max (kept[s][slot], magnitudes[s]);

            ++pendingInstant;
        }
        else
        {
            for (std::size_t s = 0; s < numStreams; ++s)
                kept[s][slot] = std::max (kept[s][slot], std::abs (sampleAt (slot + (numTaps - 1), s)));
        }
    }

    const auto* const newest = frames.data() + static_cast<std::size_t> (numSamples) * maximumStreams;
    std::copy (newest, newest + (numTaps - 1) * maximumStreams, frames.data()); // the last numTaps - 1 samples, for the next block

    nextPosition = firstPosition + numSamples;
}
} // namespace tidewell
