#pragma once

namespace tidewell
{
struct DisplayFeed;
struct ParameterSnapshot;

/** Tracks whether the input carries signal: after 128 consecutive silent blocks the output
    is gated to exact silence, and the first block with signal opens it again. */
class SilenceGate
{
public:
    /** Below this sum of the two channels' RMS a block counts as silent. */
    static constexpr double silenceLevel = 1.0e-5;
    static constexpr int silentBlocksBeforeGate = 128;

    /** Measures the block (delayed input, before the input gain) and updates the state. */
    void measure (const float* const* channels, int numChannels, int numSamples) noexcept;

    bool isGated() const noexcept { return level < silenceLevel && ! signalPresent; }
    double getLevel() const noexcept { return level; }
    int getSilentBlockCount() const noexcept { return silentBlockCount; }

private:
    double level = 0.0;
    int silentBlockCount = 0;
    bool signalPresent = false;
};

/** The signals the output is built from, two channels each. */
struct OutputSources
{
    const float* const* wet;
    const float* const* dry;
    const float* const* delta; // the negated, latency-delayed input
    const float* const* reference;
    const float* const* detector;
};

/** What the wet and dry signals are multiplied by in the mix: mix times makeup, and 1 - mix. */
struct MixFactors
{
    float wet = 1.0f;
    float dry = 0.0f;
};

/** Builds the host's output: mix and makeup (or the detector audition), plus the delta for
    "Hear Delta"; gates long silence, publishes the output and detector levels, and replaces
    non-finite samples with 0 and limits the rest to [-4, 4]. */
class OutputStage
{
public:
    static constexpr float outputLimit = 4.0f;

    static MixFactors mixFactorsFor (const ParameterSnapshot& snapshot) noexcept;

    /** Returns false when the silence gate shut the block. The mix moves in a straight line
        from the factors of the previous block to this block's. */
    static bool process (float* const* output,
                         int numSamples,
                         const OutputSources& sources,
                         const ParameterSnapshot& snapshot,
                         MixFactors previousMix,
                         const SilenceGate& gate,
                         DisplayFeed& feed) noexcept;

    /** Pooled RMS of two channels: sqrt ((sum of squares of both) / 2N). */
    static float pooledRms (const float* const* channels, int numSamples) noexcept;

    /** Non-finite samples become 0, the rest are limited to [-limit, limit]. */
    static void sanitise (float* samples, int numSamples, float limit) noexcept;
};
} // namespace tidewell
