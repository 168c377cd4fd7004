#pragma once

#include "engine/SampleDelay.h"

namespace tidewell
{
/** The three delays of a block: the audible path by the full look-ahead latency D, the
    detector and reference copies by a shorter d, so that the gain computed from them meets
    audio that is D - d samples older. */
class SignalRouting
{
public:
    /** Look-ahead at the reference rate; it scales with the sample rate. */
    static constexpr int referenceLatencySamples = 472;
    static constexpr double referenceSampleRateHz = 48000.0;

    static int latencySamplesFor (double sampleRateHz) noexcept;

    /** d for the "lag" value: 0 up to just under D over the lower half of the range and
        again 0 up to D over the upper half. */
    static int detectorDelayFor (float lagAmount, int latencySamples) noexcept;

    /** samplesDelayedElsewhere: how much of the look-ahead the audible path already gets
        after this stage (the engine block queue's delay beyond the rounded block, at rates
        where blocks differ in length); the audible path here is delayed by the rest. */
    void prepare (double sampleRateHz, int maximumBlockSamples, int samplesDelayedElsewhere = 0);

    /** Back to how prepare left it: the three paths hold silence, d is applied anew. */
    void reset() noexcept;

    /** D: the look-ahead, from which d and the lag lengths are counted. */
    int getLatencySamples() const noexcept { return latencySamples; }
    /** What this stage delays the audible path by: D less what is delayed elsewhere. */
    int getAudioDelaySamples() const noexcept { return audioDelaySamples; }
    int getDetectorDelaySamples() const noexcept { return detectorDelay.getDelay(); }
    /** How much shorter d is, in samples, than the same lag lasts at 48 kHz (d is rounded to
        whole samples at every rate): by so much the side copies lag the input less. */
    double getDetectorDelayShortfallSamples() const noexcept { return appliedExactDetectorDelay - static_cast<double> (getDetectorDelaySamples()); }

    /** Copies the input into the two side buffers and delays all three paths in place. */
    void process (float* const* audio, float* const* detector, float* const* reference, int numSamples) noexcept;

    /** Applies a new d for the next block when "lag" or "envelopeLag" moved. */
    void updateDelays (float lagAmount, float envelopeLagAmount) noexcept;

private:
    static constexpr int longestDelaySamples = 48000;

    SampleDelay audioDelay, detectorDelay, referenceDelay;
    int latencySamples = referenceLatencySamples;
    int audioDelaySamples = referenceLatencySamples;
    int appliedAudioDelay = 0;
    int detectorDelaySamples = -1; // -1: none applied yet, so the first block applies d
    float envelopeLagSeen = 0.5f;
    double sampleRate = referenceSampleRateHz;
    double appliedExactDetectorDelay = 0.0; // d's lag at 48 kHz, in samples at this rate
};
} // namespace tidewell
