#pragma once

#include "finishing/LoudnessGating.h"

#include <array>
#include <optional>
#include <vector>

namespace tidewell::render
{
/** Foresees, from one look at the leveled file, how much loudness the true-peak limiter will
    take at any finishing gain, so that the first finishing pass can already aim at the gain
    that lands on the target. It runs the limiter's gain computer (its hold over a peak's
    reach, its release) on the file's true peaks for a ladder of effective ceilings, one per
    dB, in steps of a third of a millisecond, and sums the energy that each would keep; between
    the rungs it interpolates. The energies are weighted and gated as the loudness meters do
    (400 ms blocks every 100 ms, filed by their loudness), so the estimate answers the meters'
    integrated loudness. It only aims the passes: the written file is always measured. Memory
    is a fixed table whatever the file's length. */
class LimitingForecast
{
public:
    LimitingForecast (int channels, double sampleRate);

    /** Adds `frames` interleaved frames with their true peaks, as a LoudnessMeter reports them. */
    void add (const float* interleaved, const float* framePeaks, int frames) noexcept;

    /** The loudness change (LU, never positive) the limiter is expected to cause when the file
        is raised by `gainDb` into a ceiling of `ceilingDb`. */
    double loudnessChangeLu (double gainDb, double ceilingDb) const noexcept;

    /** The gain (dB) expected to raise the file by `wantedLu` through the limiter, or the
        largest reasonable one if no gain gets there. */
    double gainForLoudnessChange (double wantedLu, double ceilingDb) const noexcept;

    /** The ladder: effective ceilings (ceiling less gain, dBFS) from the highest down, a dB apart. */
    static constexpr int highestRungDb = 12;
    static constexpr int rungCount = 61;

private:
    /** A biquad in transposed direct form II; the state is the caller's, one per channel. */
    struct Biquad
    {
        struct State
        {
            double z1 = 0.0, z2 = 0.0;
        };

        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;

        double process (State& state, double x) const noexcept
        {
            const auto y = b0 * x + state.z1;
            state.z1 = b1 * x - a1 * y + state.z2;
            state.z2 = b2 * x - a2 * y;
            return y;
        }
    };

    void addStep (float peak, float energy) noexcept;
    void endSegment() noexcept;

    /** The meters' integrated loudness (LUFS, K-weighted scale) of the blocks as they are, or as
        the rung's limiter leaves them; none if every block is gated out. */
    std::optional<double> gatedLoudness (std::optional<int> rung) const noexcept;

    static constexpr int segmentsPerBlock = 4;
    static constexpr double lowestBlockLufs = absoluteGateLufs, blockBinLu = 0.5;
    static constexpr int blockBins = 160; // -70 to +10 LUFS
    using RungEnergies = std::array<double, rungCount>;

    Biquad shelf, highPass; // the loudness meters' frequency weighting, so the energies are theirs
    std::array<Biquad::State, 2> shelfStates {}, highPassStates {};
    int channelCount, stepFrames, holdSteps;
    float releasePerStep;

    // The step being gathered, and the last holdSteps steps' peaks and energies (a peak holds
    // the gain over as many steps as the limiter's hold has frames, to the nearest step).
    int framesInStep = 0;
    float stepPeak = 0.0f, stepEnergy = 0.0f;
    std::vector<float> recentPeaks, recentEnergies;
    int recentPosition = 0;

    std::array<float, rungCount> rungCeilings {}, releasedGains {};

    // The 100 ms segment being gathered and the last few, each with what every rung keeps of it.
    int stepsInSegment = 0, segmentSteps, segmentsSeen = 0;
    std::array<RungEnergies, segmentsPerBlock> segmentKept {};
    std::array<double, segmentsPerBlock> segmentTotal {};

    // The 400 ms blocks, filed by their loudness before limiting.
    std::vector<RungEnergies> keptByLoudness;
    std::array<double, blockBins> totalByLoudness {};
    std::array<int, blockBins> blocksByLoudness {};
    double blockFrames;
};
} // namespace tidewell::render
