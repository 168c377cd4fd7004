// The engine's lane-parallel inner loops, written once for every instruction set. Each target
// includes this file once, inside a namespace of its own named by TIDEWELL_ENGINE_TARGET in
// which it has declared `lanes`, the floats its vector registers hold: the baseline's copy
// (EngineKernels.cpp) works on four, AVX2's (EngineKernels_avx2.cpp) on eight. As no target
// shares a function with another, none built for AVX2 can ever be called on a machine without
// it; the only types the targets share are the plain ones of EngineKernels.h.
//
// Every lane does one value's arithmetic exactly as the plain loop would, operation for
// operation and in the same order (these files are built without contraction into fused
// multiply-adds), so every target gives the same samples.
#pragma once

#include "engine/EngineKernels.h"

#include <cstring>
#include <type_traits>

namespace tidewell::engineKernels::TIDEWELL_ENGINE_TARGET
{
using Lanes = float __attribute__ ((vector_size (lanes * sizeof (float))));
using FourLanes = float __attribute__ ((vector_size (4 * sizeof (float))));

/** A value, or lanes of neighbouring values, from memory that need not be aligned. */
template <typename Value>
inline Value load (const float* from) noexcept
{
    Value value;
    std::memcpy (&value, from, sizeof (value));
    return value;
}

template <typename Value>
inline void store (float* to, Value value) noexcept
{
    std::memcpy (to, &value, sizeof (value));
}

/** The lanes as integers of their width: a comparison's result, and the bits of a value. */
template <typename Value>
using MaskFor = decltype (Value {} < Value {});

/** |value|, its sign bit cleared, as std::abs does, a lane at a time for lanes. */
template <typename Value>
inline Value magnitude (Value value) noexcept
{
    if constexpr (std::is_scalar_v<Value>)
    {
        return __builtin_fabsf (value); // std::abs, without a function this file would share with other targets
    }
    else
    {
        const auto bits = reinterpret_cast<MaskFor<Value>> (value) & 0x7fffffff;
        return reinterpret_cast<Value> (bits);
    }
}

/** a where the condition holds, else b: a value's "condition ? a : b" for lanes too. */
template <typename Condition, typename Value>
inline Value select (Condition condition, Value a, Value b) noexcept
{
    return condition ? a : b;
}

/** Bins [bin, bin + the width of Value) of both channels' older-partition sums. Each
    accumulator stays in a register over all partitions. */
template <typename Value>
inline void sumOlderPartitionsAt (const OlderPartitions& s, int bin) noexcept
{
    Value re0 {}, im0 {}, re1 {}, im1 {};
    auto slot = s.newest;

    for (int p = 1; p < s.numPartitions; ++p)
    {
        slot = slot == 0 ? s.numPartitions - 1 : slot - 1;
        const auto response = p * s.numBins + bin;
        const auto input = slot * s.numBins + bin;
        const auto hr = load<Value> (s.responseRe + response);
        const auto hi = load<Value> (s.responseIm + response);
        const auto xr0 = load<Value> (s.historyRe[0] + input);
        const auto xi0 = load<Value> (s.historyIm[0] + input);
        const auto xr1 = load<Value> (s.historyRe[1] + input);
        const auto xi1 = load<Value> (s.historyIm[1] + input);
        re0 = re0 + (xr0 * hr - xi0 * hi);
        im0 = im0 + (xr0 * hi + xi0 * hr);
        re1 = re1 + (xr1 * hr - xi1 * hi);
        im1 = im1 + (xr1 * hi + xi1 * hr);
    }

    store (s.sumRe[0] + bin, re0);
    store (s.sumIm[0] + bin, im0);
    store (s.sumRe[1] + bin, re1);
    store (s.sumIm[1] + bin, im1);
}

inline void sumOlderPartitions (const OlderPartitions& spectra) noexcept
{
    int bin = 0;

    for (; bin + lanes <= spectra.numBins; bin += lanes)
        sumOlderPartitionsAt<Lanes> (spectra, bin);

    for (; bin < spectra.numBins; ++bin)
        sumOlderPartitionsAt<float> (spectra, bin);
}

/** The four streams side by side, a stream to a lane. The recursions leave nothing to run
    in parallel within a stream; across the four, one vector does the work of four. */
inline void filterFourStreams (float* const* streams, int numSamples, BiquadPair coefficients, float* lowState, float* highState) noexcept
{
    const auto* lp = coefficients.lowPass;
    const auto* hp = coefficients.highPass;
    const FourLanes lb0 = FourLanes {} + lp[0], lb1 = FourLanes {} + lp[1], lb2 = FourLanes {} + lp[2];
    const FourLanes la1 = FourLanes {} + lp[3], la2 = FourLanes {} + lp[4];
    const FourLanes hb0 = FourLanes {} + hp[0], hb1 = FourLanes {} + hp[1], hb2 = FourLanes {} + hp[2];
    const FourLanes ha1 = FourLanes {} + hp[3], ha2 = FourLanes {} + hp[4];
    FourLanes low1 { lowState[0], lowState[2], lowState[4], lowState[6] };
    FourLanes low2 { lowState[1], lowState[3], lowState[5], lowState[7] };
    FourLanes high1 { highState[0], highState[2], highState[4], highState[6] };
    FourLanes high2 { highState[1], highState[3], highState[5], highState[7] };
    float* const s0 = streams[0];
    float* const s1 = streams[1];
    float* const s2 = streams[2];
    float* const s3 = streams[3];

    for (int i = 0; i < numSamples; ++i)
    {
        const FourLanes input { s0[i], s1[i], s2[i], s3[i] };
        const auto lowOut = (input * lb0) + low1;
        low1 = (input * lb1) - (lowOut * la1) + low2;
        low2 = (input * lb2) - (lowOut * la2);

        const auto highOut = (lowOut * hb0) + high1;
        high1 = (lowOut * hb1) - (highOut * ha1) + high2;
        high2 = (lowOut * hb2) - (highOut * ha2);

        s0[i] = highOut[0];
        s1[i] = highOut[1];
        s2[i] = highOut[2];
        s3[i] = highOut[3];
    }

    for (int s = 0; s < 4; ++s)
    {
        lowState[2 * s] = low1[s];
        lowState[2 * s + 1] = low2[s];
        highState[2 * s] = high1[s];
        highState[2 * s + 1] = high2[s];
    }
}
/** Samples [i, i + the width of Value) with DePump: both sides' amounts worked out and one
    chosen, as "y < 0 and quiet", "y > 0 and quiet", else 1 picks them one by one. */
template <typename Value>
inline void applyWithDePumpAt (const float* gains, const float* dry, float* wet, int i, float level, float floor) noexcept
{
    const auto x = load<Value> (dry + i);
    const auto y = load<Value> (gains + i) * x;
    const auto quiet = magnitude (y) < level;
    const auto belowZero = (1.0f - floor) * y / -level + floor;
    const auto aboveZero = (1.0f - floor) * y / level + floor;
    const auto one = Value {} + 1.0f;
    const auto amount = select ((y < 0.0f) & quiet, belowZero, select ((y > 0.0f) & quiet, aboveZero, one));
    const auto mixed = y * amount + (1.0f - amount) * x;
    // mixed < -1 ? -1 : std::min (mixed, 1)
    const auto limited = select (mixed < -1.0f, -one, select (one < mixed, one, mixed));
    store (wet + i, limited);
}

inline void applyWithDePump (const float* gains, const float* dry, float* wet, int numSamples, float level, float floor) noexcept
{
    int i = 0;

    for (; i + lanes <= numSamples; i += lanes)
        applyWithDePumpAt<Lanes> (gains, dry, wet, i, level, floor);

    for (; i < numSamples; ++i)
        applyWithDePumpAt<float> (gains, dry, wet, i, level, floor);
}
/** Phases [i, i + the width of Value): both parts of the shape worked out and one chosen. */
template <typename Value>
inline void swellAmountsAt (float* phases, int i, const SwellShape& shape) noexcept
{
    const auto phase = load<Value> (phases + i);
    const auto smoothstep = (3.0f - 2.0f * phase) * phase * phase;
    const auto fromStart = (smoothstep - shape.start) / (1.0f - shape.start);
    const auto zero = Value {};
    const auto rising = select (zero < fromStart, fromStart, zero); // std::max (0, fromStart)
    const auto returning = shape.amountOnReturn * (1.0f - (phase - shape.returnPhase) / shape.returnSpan);
    store (phases + i, select (phase >= shape.returnPhase, returning, rising));
}

/** Each instant's four streams are a four-lane value; eight lanes hold two neighbouring taps,
    so that one register carries partial sums 2p and 2p + 1. */
template <int width>
inline void interpolateInstantsWith (const InstantBatch& batch) noexcept
{
    constexpr int streams = InstantBatch::numStreams;
    constexpr int rounds = InstantBatch::numTaps / 8;
    static_assert (InstantBatch::numTaps % 8 == 0 && streams == 4);

    for (int i = 0; i < batch.count; ++i)
    {
        const float* const x = batch.frames + streams * batch.firstSample[i];
        const float* const c = batch.rows + InstantBatch::numTaps * streams * batch.phase[i];
        FourLanes total;

        if constexpr (width == 8)
        {
            Lanes pairs[4] {};

            for (int k = 0; k < rounds; ++k)
                for (int p = 0; p < 4; ++p)
                    pairs[p] += load<Lanes> (c + streams * (8 * k + 2 * p)) * load<Lanes> (x + streams * (8 * k + 2 * p));

            FourLanes sums[4];

            for (int p = 0; p < 4; ++p)
                sums[p] = __builtin_shufflevector (pairs[p], pairs[p], 0, 1, 2, 3) + __builtin_shufflevector (pairs[p], pairs[p], 4, 5, 6, 7);

            total = (sums[0] + sums[1]) + (sums[2] + sums[3]);
        }
        else
        {
            FourLanes sums[8] {};

            for (int k = 0; k < rounds; ++k)
                for (int j = 0; j < 8; ++j)
                    sums[j] += load<FourLanes> (c + streams * (8 * k + j)) * load<FourLanes> (x + streams * (8 * k + j));

            total = ((sums[0] + sums[1]) + (sums[2] + sums[3])) + ((sums[4] + sums[5]) + (sums[6] + sums[7]));
        }

        store (batch.magnitudes + streams * i, magnitude (total));
    }
}

inline void interpolateInstants (const InstantBatch& batch) noexcept
{
    interpolateInstantsWith<lanes> (batch);
}

inline void swellAmounts (float* phases, int numSamples, const SwellShape& shape) noexcept
{
    int i = 0;

    for (; i + lanes <= numSamples; i += lanes)
        swellAmountsAt<Lanes> (phases, i, shape);

    for (; i < numSamples; ++i)
        swellAmountsAt<float> (phases, i, shape);
}
} // namespace tidewell::engineKernels::TIDEWELL_ENGINE_TARGET
