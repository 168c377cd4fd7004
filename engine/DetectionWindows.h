#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tidewell
{
struct ParameterSnapshot;

/** Holds, per channel, the detector and reference peaks since the current detection window
    began. A window restarts at the host's beat subdivisions (or after a set number of samples
    without tempo) and at transients; a restart keeps 5 % of the old peaks. */
class DetectionWindows
{
public:
    struct Channel
    {
        int counterSamples = 0; // samples since the window began
        bool held = false; // restarted; no new restart until released
        double lastSubdivision = 0.0;
        float peakDetector = 0.0f;
        float peakReference = 0.0f;
        float sumAbs = 0.0f;
        float level = 0.5f; // smoothed mean detector level per window
        double boundaryLateSamples = 0.0; // how late the restart that began it came against its 48 kHz instant
    };

    /** The member of {1, 2, 4, 8} nearest to 8 * threshRes, ties to the smaller. */
    static int subdivisionsFor (float threshRes) noexcept;
    /** Window length W without tempo at 48 kHz: 32 samples at threshRes 1 up to 5120 (ten
        engine blocks) at 0. A window restarts when its counter passes W. */
    static float windowLengthSamples (float threshRes) noexcept;

    /** How long a window without tempo lasts at the rate: floor (W) + 1 samples at 48 kHz,
        the same time at every rate (not a whole number of samples at every rate). */
    static double windowPeriodSamples (float threshRes, double sampleRateHz) noexcept;

    /** Takes the rate the window lengths are counted at; the windows themselves carry on. */
    void prepare (double sampleRateHz) noexcept { sampleRate = sampleRateHz; }

    /** How late the next block starts against the instant a 48 kHz block starts, -0.5..0.5
        samples (0 where blocks are whole samples long): a window restarted there keeps to
        time from that instant. */
    void setBlockStartLateSamples (double lateSamples) noexcept { blockStartLateSamples = lateSamples; }

    void process (int channel,
                  const float* detector,
                  const float* reference,
                  int numSamples,
                  double beatPosition,
                  float threshRes,
                  const ParameterSnapshot& snapshot,
                  bool transientActive) noexcept;

    /** As above, with the peaks read from peakDetector and peakReference (the detector and
        reference with only the samples that count toward a peak; see keepReferenceInstants). */
    void process (int channel,
                  const float* detector,
                  const float* peakDetector,
                  const float* peakReference,
                  int numSamples,
                  double beatPosition,
                  float threshRes,
                  const ParameterSnapshot& snapshot,
                  bool transientActive) noexcept;

    /** At a whole multiple of 48 kHz a held peak is read only on the samples that lie on the
        input timeline's 48 kHz grid, the instants a 48 kHz stream has: a sample peak read on
        more instants comes closer to the true peak and reads higher. Copies the samples from
        firstPosition on with every other one set to 0; false at any other rate, where nothing
        is copied (ReferenceInstantReader reads the instants between samples). */
    static bool keepReferenceInstants (const float* samples, float* kept, int numSamples, std::int64_t firstPosition, double sampleRateHz) noexcept;

    /** Peaks of the window under way that became known only after its block (see
        ReferenceInstantReader), held before the next block is processed. */
    void holdLatePeaks (int channel, float detectorPeak, float referencePeak) noexcept;

    const Channel& get (int channel) const noexcept { return channels[static_cast<std::size_t> (channel)]; }
    int getSubdivisionsPerBeat() const noexcept { return subdivisionsPerBeat; }

private:
    /** Peaks and the sum of |detector| over a stretch of samples. */
    static void accumulate (Channel& window, const float* detector, const float* peakDetector, const float* peakReference, int numSamples) noexcept;
    /** The same for a single sample, exactly. */
    static void accumulateOne (Channel& window, float detectorSample, float peakDetectorSample, float peakReferenceSample) noexcept;

    std::array<Channel, 2> channels {};
    int subdivisionsPerBeat = 2;
    double sampleRate = 48000.0;
    double blockStartLateSamples = 0.0;
};
} // namespace tidewell
