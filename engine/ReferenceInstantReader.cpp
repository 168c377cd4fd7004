/*
 * Measures streams at the instants of a 48 kHz clock when the sample rate is no multiple of it, by
 * windowed-sinc interpolation. prepare tabulates one filter row per phase and allocates the
 * buffers; process appends a block to the history in frames, queues the instants whose taps are
 * all present and stores each magnitude in kept at the nearest sample. An instant too close to the
 * block's end is represented there by that sample, and its interpolated value comes out through
 * late in a following call. Blocks need consecutive positions, or the instants are located afresh.
 */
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
    // Division truncates towards zero, but positions may be negative: -7 / 2 gives -3, corrected
    // to -4.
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
    // The rate must be a whole number because its ratio to 48 kHz is kept as an integer fraction;
    // the upper bound also stops an infinite rate before the cast below.
    if (! referenceBand::holdsWholeBand (sampleRateHz) || sampleRateHz != std::floor (sampleRateHz) || sampleRateHz > 1.0e7)
        return false;

    // At a multiple of 48 kHz each instant falls on a sample and needs no interpolation: 96000
    // gives false, 88200 true.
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
    // Instant n lies at sample n * numerator / denominator. At 44.1 kHz the common divisor is 300
    // and the fraction 147 / 160, so the phases repeat after 160 instants.
    numerator = rate / common;
    denominator = referenceRateHz / common;
    phasesPerSample = std::min (denominator, mostPhases);

    // Row p interpolates at p / phasesPerSample of a sample after the sample before the
    // instant; tap t weighs the sample t - halfTaps + 1 after that one. Each row sums to 1.
    rows.assign (static_cast<std::size_t> (phasesPerSample * numTaps * maximumStreams), 0.0f);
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

        // Dividing by the sum passes a constant signal at its own level in each phase. The weight
        // is repeated per stream to line up with the interleaved frames.
        for (int t = 0; t < numTaps; ++t)
            for (int stream = 0; stream < maximumStreams; ++stream)
                rows[static_cast<std::size_t> ((p * numTaps + t) * maximumStreams + stream)] = static_cast<float> (row[t] / sum);
    }

    // Room for at least one sample, so that process advances when it splits a block.
    const auto blockSamples = std::max (1, maximumBlockSamples);
    frames.assign (static_cast<std::size_t> (numTaps - 1 + blockSamples) * maximumStreams, 0.0f);

    // A block's own instants and the previous block's last ones, with room to spare.
    const auto mostQueued = static_cast<std::size_t> ((blockSamples + numTaps) * denominator / numerator + 4);
    queuedFirstSample.assign (mostQueued, 0);
    queuedPhase.assign (mostQueued, 0);
    queuedSlot.assign (mostQueued, 0);
    queuedMagnitudes.assign (mostQueued * maximumStreams, 0.0f);
    numQueued = 0;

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
    // Steps without dividing: both remainders are below denominator, so one carry is enough. At
    // 147 / 160, instant 1 (before 0, remainder 147) leads to before 1, remainder 294 - 160 = 134.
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
    // Rounds half up; the search for the first instant in process relies on the same rule.
    instant.nearest = instant.before + (2 * instant.remainder >= denominator ? 1 : 0);
    instant.phase = phasesPerSample == denominator ? instant.remainder : instant.remainder * phasesPerSample / denominator;
    return instant;
}

void ReferenceInstantReader::queue (const Instant& instant, std::int64_t firstPosition, std::size_t slot) noexcept
{
    if (static_cast<std::size_t> (numQueued) == queuedSlot.size())
        return; // never, by the room prepare makes

    const auto index = static_cast<std::size_t> (numQueued++);
    // frames starts numTaps - 1 samples before firstPosition, and the first tap lies halfTaps - 1
    // samples before instant.before.
    queuedFirstSample[index] = static_cast<int> (instant.before - firstPosition + halfTaps);
    queuedPhase[index] = static_cast<int> (instant.phase);
    queuedSlot[index] = slot;
}

void ReferenceInstantReader::readQueued() noexcept
{
    kernels->interpolateInstants ({ frames.data(), rows.data(), queuedFirstSample.data(), queuedPhase.data(), numQueued, queuedMagnitudes.data() });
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

            // Recurses once, as no piece exceeds capacity. An instant left waiting by one piece is
            // reported by a later one, so late can also hold peaks from this same block.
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
        // pendingInstant is the oldest instant not yet interpolated, nextInstant the first not yet
        // given a slot; making them equal drops whatever was waiting.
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
    const auto magnitudeOf = [this] (int queued, std::size_t stream) { return queuedMagnitudes[static_cast<std::size_t> (queued) * maximumStreams + stream]; };

    // The earlier blocks' last instants, now that the samples after them are here.
    numQueued = 0;

    for (auto instant = locate (pendingInstant); pendingInstant < nextInstant; ++pendingInstant, instant = next (instant))
    {
        // The last tap reads sample instant.before + halfTaps. Later instants need samples at
        // least as late, so they wait too, and after a very short block some stay pending for
        // another call.
        if (instant.before + halfTaps > lastPosition)
            break;

        queue (instant, firstPosition, 0);
    }

    readQueued();

    for (int q = 0; q < numQueued; ++q)
        for (std::size_t s = 0; s < numStreams; ++s)
            late[s] = std::max (late[s], magnitudeOf (q, s));

    numQueued = 0;

    for (auto instant = locate (nextInstant);; ++nextInstant, instant = next (instant))
    {
        if (instant.nearest > lastPosition)
            break;

        const auto slot = static_cast<std::size_t> (instant.nearest - firstPosition);

        // Interpolates only while no earlier instant waits, which keeps the pending ones an
        // unbroken run up to nextInstant.
        if (pendingInstant == nextInstant && instant.before + halfTaps <= lastPosition)
        {
            queue (instant, firstPosition, slot);
            ++pendingInstant;
        }
        else
        {
            // pendingInstant stays behind here, so that a following block interpolates this
            // instant.
            for (std::size_t s = 0; s < numStreams; ++s)
                kept[s][slot] = std::max (kept[s][slot], std::abs (sampleAt (slot + (numTaps - 1), s)));
        }
    }

    readQueued();

    for (int q = 0; q < numQueued; ++q)
    {
        const auto slot = queuedSlot[static_cast<std::size_t> (q)];

        // A maximum, because at 44.1 kHz 160 instants share 147 samples and some slots receive
        // two; above 48 kHz some receive none and stay 0.
        for (std::size_t s = 0; s < numStreams; ++s)
            kept[s][slot] = std::max (kept[s][slot], magnitudeOf (q, s));
    }

    const auto* const newest = frames.data() + static_cast<std::size_t> (numSamples) * maximumStreams;
    // The ranges overlap when the block is shorter than the history; copying forwards to a lower
    // address allows that.
    std::copy (newest, newest + (numTaps - 1) * maximumStreams, frames.data()); // the last numTaps - 1 samples, for the next block

    nextPosition = firstPosition + numSamples;
}
} // namespace tidewell
