#pragma once

#include "engine/EngineKernels.h"

#include <cstdint>
#include <vector>

namespace tidewell
{
/** Reads streams at the instants a 48 kHz stream has, at a rate where those instants fall
    between samples (44.1 or 88.2 kHz, say): a held sample peak read on other instants than
    48 kHz's reads otherwise, lower on a sparser grid, higher on a denser one. Each instant's
    value is the band-limited interpolation of the stream there (a Kaiser-windowed sinc of
    numTaps samples around it), written as its magnitude to the sample nearest the instant;
    every other sample is 0, and where two instants are nearest one sample (below 48 kHz) the
    larger is kept. An instant within halfTaps of the block's end is not known until the next
    block: there it has its nearest sample's magnitude, and its own value comes with the next
    block, as a late peak of the block before. Everything is allocated in prepare. */
class ReferenceInstantReader
{
public:
    static constexpr int halfTaps = 12;
    static constexpr int numTaps = 2 * halfTaps;
    static constexpr int maximumStreams = 4;
    static_assert (numTaps == engineKernels::InstantBatch::numTaps && maximumStreams == engineKernels::InstantBatch::numStreams);

    /** False at 48 kHz and its whole multiples, where the instants are samples, below 44.1
        kHz (referenceBand) and at a rate that is not a whole number of hertz: nothing is read
        there. */
    static bool readsAt (double sampleRateHz) noexcept;

    /** Up to maximumStreams streams. */
    void prepare (double sampleRateHz, int numStreams, int maximumBlockSamples);
    void reset() noexcept;
    bool isActive() const noexcept { return active; }

    /** The streams' samples, each from timeline position firstPosition on (the streams run
        side by side); kept[s] receives, for each sample, the magnitude of the instants nearest
        it (or 0), and late[s] the largest magnitude of the earlier blocks' last instants, known
        only now (0 if none). A position that does not follow on from the last block starts the
        instants afresh there. */
    void process (const float* const* samples, float* const* kept, float* late, int numSamples, std::int64_t firstPosition) noexcept;

private:
    /** The streams side by side, maximumStreams floats a sample: the last numTaps - 1
        samples, then the block, so that one instant is read for every stream at once. */
    std::vector<float> frames;
    std::size_t numStreams = 0;
    std::int64_t nextPosition = 0; // where the next block should start
    std::int64_t nextInstant = 0; // the first instant whose nearest sample is still to come
    std::int64_t pendingInstant = 0; // the first instant whose value is still to be read
    bool started = false;

    struct Instant
    {
        std::int64_t before; // the sample at or before it
        std::int64_t nearest;
        std::int64_t remainder; // how far after before, in 1 / denominator of a sample
        std::int64_t phase; // row of coefficients
    };

    Instant locate (std::int64_t instant) const noexcept;
    /** The instant after instant, without a division. */
    Instant next (const Instant& instant) const noexcept;
    /** Fills in nearest and phase from before and remainder. */
    Instant placed (Instant instant) const noexcept;
    /** Adds the instant to the batch to be read, its result to go to slot. */
    void queue (const Instant& instant, std::int64_t firstPosition, std::size_t slot) noexcept;
    /** Reads every stream at the queued instants: magnitudes, maximumStreams an instant. */
    void readQueued() noexcept;
    float& sampleAt (std::size_t frame, std::size_t stream) noexcept { return frames[frame * maximumStreams + stream]; }

    const engineKernels::Table* kernels = &engineKernels::kernelsForThisMachine();
    std::vector<float> rows; // numTaps coefficients a phase, each once a stream
    // The instants of a block to be read together: where their taps start, their row, the
    // sample each result goes to, and the results.
    std::vector<int> queuedFirstSample, queuedPhase;
    std::vector<std::size_t> queuedSlot;
    std::vector<float> queuedMagnitudes;
    int numQueued = 0;
    std::int64_t numerator = 1; // samples per 48 kHz instant, as numerator / denominator
    std::int64_t denominator = 1;
    std::int64_t phasesPerSample = 1; // rows of coefficients between two samples
    bool active = false;
};
} // namespace tidewell
