#pragma once

namespace tidewell
{
/** Where a block starts on the beat and how far the beat moves with each sample. */
struct BeatSpan
{
    double start = 0.0; // quarter notes
    double perSample = 0.0; // quarter notes; 0 without a tempo
};

/** Follows the host's beat position from block to block without steps. A host's position
    does not always continue exactly where the previous block's per-sample advance ended
    (rounding, ticks, latency offsets); a few samples of disagreement on a steep stretch of
    the swell would be heard as a step at the block edge. A small disagreement about the
    place within the beat is therefore spread across the block, which ends where the host
    says it ends; a real relocation (a loop or seek to another place in the beat, a jump of
    more than a couple of milliseconds) is followed at once. */
class BeatTracker
{
public:
    /** The largest disagreement that is spread instead of followed at once. */
    static constexpr double largestAbsorbedSeconds = 0.002;

    void prepare (double sampleRateHz) noexcept;

    /** Forgets the last block: the next one starts where the host says. */
    void reset() noexcept { following = false; }

    /** The span for a block of numSamples at the host's position and tempo (0 without). */
    BeatSpan follow (double hostPosition, double quarterNotesPerSample, int numSamples) noexcept;

private:
    double largestAbsorbedSamples = 0.0;
    double expectedStart = 0.0; // where the block after the last one starts, in quarter notes
    bool following = false;
};
} // namespace tidewell
