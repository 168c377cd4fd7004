#include "engine/DetectionWindows.h"

#include "engine/ParameterSnapshot.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tidewell
{
namespace
{
// Window lengths without tempo, in samples at the reference rate.
constexpr double referenceSampleRateHz = 48000.0;
constexpr float shortestWindowSamples = 32.0f;
constexpr float longestWindowSamples = 5120.0f;
constexpr float peakKeptOnRestart = 0.05f;
constexpr float tiny = 1.0e-6f;
constexpr float transientsOnlyEmphasis = 0.999999f;
constexpr float heldWhileTransientEmphasis = 0.25f;
constexpr float kneeGatesReleaseEmphasis = 0.9f;
} // namespace

int DetectionWindows::subdivisionsFor (float threshRes) noexcept
{
    const auto wanted = 8.0f * threshRes;
    int best = 1;

    // Rising candidates and a strict comparison settle ties: 0.375 wants 3, 2 is taken first, and
    // 4, just as far away, does not replace it.
    for (const int candidate : { 2, 4, 8 })
        if (std::abs (static_cast<float> (candidate) - wanted) < std::abs (static_cast<float> (best) - wanted))
            best = candidate;

    return best;
}

float DetectionWindows::windowLengthSamples (float threshRes) noexcept
{
    return (1.0f - threshRes) * (static_cast<float> (longestWindowSamples) - static_cast<float> (shortestWindowSamples))
        + static_cast<float> (shortestWindowSamples);
}

double DetectionWindows::windowPeriodSamples (float threshRes, double sampleRateHz) noexcept
{
    // At the reference rate the counter passes W on sample floor (W) + 1.
    return (static_cast<double> (std::floor (windowLengthSamples (threshRes))) + 1.0) * sampleRateHz / referenceSampleRateHz;
}

bool DetectionWindows::keepReferenceInstants (const float* samples, float* kept, int numSamples, std::int64_t firstPosition, double sampleRateHz) noexcept
{
    const auto ratio = sampleRateHz / referenceSampleRateHz;
    const auto multiple = static_cast<std::int64_t> (std::llround (ratio));

    if (multiple < 2 || static_cast<double> (multiple) != ratio)
        return false;

    auto phase = firstPosition % multiple;

    if (phase < 0)
        phase += multiple;

    for (int i = 0; i < numSamples; ++i)
    {
        kept[i] = phase == 0 ? samples[i] : 0.0f;

        if (++phase == multiple)
            phase = 0;
    }

    return true;
}

void DetectionWindows::process (int channelIndex,
                                const float* detector,
                                const float* reference,
                                int numSamples,
                                double beatPosition,
                                float threshRes,
                                const ParameterSnapshot& snapshot,
                                bool transientActive) noexcept
{
    process (channelIndex, detector, detector, reference, numSamples, beatPosition, threshRes, snapshot, transientActive);
}

void DetectionWindows::process (int channelIndex,
                                const float* detector,
                                const float* peakDetector,
                                const float* peakReference,
                                int numSamples,
                                double beatPosition,
                                float threshRes,
                                const ParameterSnapshot& snapshot,
                                bool transientActive) noexcept
{
    // A copy for the block, so that its values stay in registers: the signals it reads
    // could otherwise be the very floats it writes.
    auto& stored = channels[static_cast<std::size_t> (channelIndex)];
    auto window = stored;

    if (snapshot.useBpm)
        subdivisionsPerBeat = subdivisionsFor (threshRes);

    // The sample on which the window runs out: the period from the window's start, less how
    // late the boundary that started it came against its instant, so the boundaries keep to
    // time at a rate where the period is not a whole number of samples.
    const auto period = windowPeriodSamples (threshRes, sampleRate);
    const auto dueSamples = static_cast<long long> (std::max (1.0, std::floor (period - window.boundaryLateSamples + 0.5)));
    const auto emphasis = snapshot.transientEmphasis;
    const auto kneeOn = snapshot.softKneeValue > tiny;
    const auto transientTrigger = emphasis > tiny && transientActive;
    const auto boundaryCanTrigger = emphasis < transientsOnlyEmphasis || kneeOn;
    // The beat position is the block start's, so a new subdivision shows on the first sample.
    const auto subdivision = std::floor (static_cast<double> (subdivisionsPerBeat) * beatPosition);
    bool restartedThisBlock = false;
    int i = 0;

    while (i < numSamples)
    {
        // One sample of the full rules.
        if (window.counterSamples < std::numeric_limits<int>::max())
            ++window.counterSamples;

        bool boundary = false;

        if (snapshot.useBpm)
        {
            boundary = subdivision != window.lastSubdivision;

            if (boundary)
                window.lastSubdivision = subdivision;
        }
        else
        {
            boundary = window.counterSamples >= dueSamples;
        }

        const auto boundaryTrigger = emphasis < transientsOnlyEmphasis ? boundary : (boundary && kneeOn);

        if ((boundaryTrigger || transientTrigger) && ! window.held)
        {
            window.held = true;
            window.peakDetector *= peakKeptOnRestart;
            window.peakReference *= peakKeptOnRestart;
            // A boundary on its sample starts the next window on time; any other restart
            // (a transient, or a boundary a hold delayed) starts it where it happens, which
            // at a block's start is as late as the block starts against its instant.
            const auto onTime = ! snapshot.useBpm && boundaryTrigger && window.counterSamples == dueSamples;
            window.boundaryLateSamples = onTime ? static_cast<double> (dueSamples) - (period - window.boundaryLateSamples)
                                                : (i == 0 ? blockStartLateSamples : 0.0);
            window.counterSamples = 0;
            window.sumAbs = 0.0f;
            restartedThisBlock = true;
        }
        else
        {
            // Without tempo a boundary stays true until the window restarts, so a hold that
            // outlasts the window length must not wait for it, or no window would restart again.
            const auto boundaryHolds = emphasis > kneeGatesReleaseEmphasis ? boundary && kneeOn : boundary;
            const auto release = ! snapshot.useBpm || ! boundaryHolds;

            if (release && (emphasis <= heldWhileTransientEmphasis || ! transientActive))
                window.held = false;
        }

        accumulateOne (window, detector[i], peakDetector[i], peakReference[i]);
        ++i;

        // Released and without a transient, nothing changes until the next boundary: take the
        // samples up to it in one go.
        if (! window.held && ! transientTrigger)
        {
            auto quiet = numSamples - i;

            if (! snapshot.useBpm && boundaryCanTrigger)
            {
                const auto lastQuietCount = dueSamples - 1;
                quiet = static_cast<int> (std::clamp (lastQuietCount - window.counterSamples, 0LL, static_cast<long long> (quiet)));
            }

            accumulate (window, detector + i, peakDetector + i, peakReference + i, quiet);
            window.counterSamples = static_cast<int> (std::min (static_cast<long long> (window.counterSamples) + quiet,
                                                                static_cast<long long> (std::numeric_limits<int>::max())));
            i += quiet;
        }
    }

    if (restartedThisBlock)
    {
        const auto mean = window.sumAbs / static_cast<float> (numSamples);

        if (std::abs (mean) > std::abs (window.level))
        {
            window.level = mean;
        }
        else
        {
            const auto w = snapshot.releaseCoeff * 0.48f + 0.5f;
            window.level = mean * (1.0f - w) + w * window.level;
        }
    }

    stored = window;
}

void DetectionWindows::holdLatePeaks (int channel, float detectorPeak, float referencePeak) noexcept
{
    auto& window = channels[static_cast<std::size_t> (channel)];
    window.peakDetector = detectorPeak > window.peakDetector ? detectorPeak : window.peakDetector;
    window.peakReference = referencePeak > window.peakReference ? referencePeak : window.peakReference;
}

void DetectionWindows::accumulateOne (Channel& window, float detectorSample, float peakDetectorSample, float peakReferenceSample) noexcept
{
    // What accumulate gives for one sample: its other lanes hold the old peaks and add zeros.
    const auto a = std::abs (detectorSample);
    const auto pa = std::abs (peakDetectorSample);
    const auto b = std::abs (peakReferenceSample);
    window.peakDetector = pa > window.peakDetector ? pa : window.peakDetector;
    window.peakReference = b > window.peakReference ? b : window.peakReference;
    window.sumAbs += a;
}

void DetectionWindows::accumulate (Channel& window, const float* detector, const float* peakDetector, const float* peakReference, int numSamples) noexcept
{
    // Eight lanes each, so that the loop vectorises; "a > peak ? a : peak" never keeps a NaN.
    constexpr int lanes = 8;
    std::array<float, lanes> peakA, peakB, sums {};
    peakA.fill (window.peakDetector);
    peakB.fill (window.peakReference);
    int i = 0;

    for (; i + lanes <= numSamples; i += lanes)
    {
        for (int j = 0; j < lanes; ++j)
        {
            const auto a = std::abs (detector[i + j]);
            const auto pa = std::abs (peakDetector[i + j]);
            const auto b = std::abs (peakReference[i + j]);
            peakA[static_cast<std::size_t> (j)] = pa > peakA[static_cast<std::size_t> (j)] ? pa : peakA[static_cast<std::size_t> (j)];
            peakB[static_cast<std::size_t> (j)] = b > peakB[static_cast<std::size_t> (j)] ? b : peakB[static_cast<std::size_t> (j)];
            sums[static_cast<std::size_t> (j)] += a;
        }
    }

    for (; i < numSamples; ++i)
    {
        const auto a = std::abs (detector[i]);
        const auto pa = std::abs (peakDetector[i]);
        const auto b = std::abs (peakReference[i]);
        peakA[0] = pa > peakA[0] ? pa : peakA[0];
        peakB[0] = b > peakB[0] ? b : peakB[0];
        sums[0] += a;
    }

    auto sum = 0.0f;

    for (std::size_t j = 0; j < lanes; ++j)
    {
        window.peakDetector = peakA[j] > window.peakDetector ? peakA[j] : window.peakDetector;
        window.peakReference = peakB[j] > window.peakReference ? peakB[j] : window.peakReference;
        sum += sums[j];
    }

    window.sumAbs += sum;
}
} // namespace tidewell
