#pragma once

/** The engine's inner loops that run lanes of values at once, built from one source
    (EngineKernelSource.h) for each instruction set the plug-in carries: the baseline that
    every machine of its platform runs, and on x86 AVX2 (EngineKernels_avx2.cpp, the one file
    built for it), whose registers are twice as wide. Which this machine runs is chosen once;
    every set gives exactly the same samples, as each lane does a value's arithmetic in the
    plain loop's order. */
namespace tidewell::engineKernels
{
/** The older partitions of a uniformly partitioned convolution, for two channels: the
    product of response partition p (p = 1 .. numPartitions - 1) with the input spectrum p
    partitions before the newest, summed in that order. Spectra are numBins real parts and
    numBins imaginary parts, numPartitions of them one after another; the input's are a ring. */
struct OlderPartitions
{
    const float* responseRe;
    const float* responseIm;
    const float* historyRe[2];
    const float* historyIm[2];
    float* sumRe[2];
    float* sumIm[2];
    int numPartitions;
    int numBins;
    int newest; // the ring's slot of the newest input spectrum
};

/** Biquads in transposed direct form II, coefficients b0, b1, b2, a1, a2 (a0 = 1), and the
    two state values each. */
struct BiquadPair
{
    const float* lowPass; // five coefficients
    const float* highPass;
};

/** The swell's shape over a beat: from the start point on it follows the beat's smoothstep,
    rising from nothing where the smoothstep reaches the start point; from the return phase on
    it runs straight from amountOnReturn back to none at the beat. */
struct SwellShape
{
    float start; // 0..0.8
    float returnPhase;
    float returnSpan; // 1 - returnPhase
    float amountOnReturn;
};

/** Instants of four streams that lie side by side (four floats a sample), each read with
    numTaps coefficients: instant i weighs the numTaps samples from frames + 4 * firstSample[i]
    with the row phase[i] of rows, whose coefficients come four times each, once a stream. */
struct InstantBatch
{
    static constexpr int numTaps = 24;
    static constexpr int numStreams = 4;

    const float* frames;
    const float* rows; // numTaps * numStreams floats a row
    const int* firstSample;
    const int* phase;
    int count;
    float* magnitudes; // numStreams an instant
};

struct Table
{
    void (*sumOlderPartitions) (const OlderPartitions& spectra) noexcept;

    /** Runs four streams in place through a low-pass then a high-pass section each, with
        states lowState[2 * stream + k] and highState[2 * stream + k] (k = 0 for the first
        state value, 1 for the second), updated. */
    void (*filterFourStreams) (float* const* streams, int numSamples, BiquadPair coefficients, float* lowState, float* highState) noexcept;

    /** The gains applied to the dry signal with DePump, limited to [-1, 1]: a wet sample
        below level in magnitude keeps only part of the processing, floor of it at silence
        and all of it at the level. */
    void (*applyWithDePump) (const float* gains, const float* dry, float* wet, int numSamples, float level, float floor) noexcept;

    /** Replaces each of numSamples phases of the beat (0..1) by how far the swell has drawn
        the gain toward unity there, 0..1. */
    void (*swellAmounts) (float* phases, int numSamples, const SwellShape& shape) noexcept;

    /** The magnitude of every stream at every instant of the batch: for each stream the
        products of tap t go into partial sum t mod 8, in tap order from 0, and the eight are
        added ((s0 + s1) + (s2 + s3)) + ((s4 + s5) + (s6 + s7)). */
    void (*interpolateInstants) (const InstantBatch& batch) noexcept;
};

/** The kernels every machine runs. */
const Table& baselineKernels() noexcept;

/** The kernels for x86 machines with AVX2 (built for x86 alone). */
const Table& avx2Kernels() noexcept;

/** The fastest kernels this machine runs. */
const Table& kernelsForThisMachine() noexcept;
} // namespace tidewell::engineKernels
