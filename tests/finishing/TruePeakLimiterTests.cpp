// The true-peak limiter and its oversampling peak detector, measured with libebur128's
// true-peak meter as the reference and with signals whose peaks fall between samples.
#include "finishing/TruePeakDetector.h"
#include "finishing/TruePeakLimiter.h"

#include <ebur128.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace tidewell::render
{
namespace
{
constexpr double pi = 3.14159265358979323846;

double decibels (double linear) { return 20.0 * std::log10 (linear); }
float fromDecibels (double db) { return static_cast<float> (std::pow (10.0, db / 20.0)); }

/** Planar stereo test material. */
struct Signal
{
    std::string name;
    std::vector<float> left, right;
};

using Generator = std::function<float (int frame, int channel)>;

Signal make (const std::string& name, int frames, const Generator& sample)
{
    Signal signal { name, std::vector<float> (static_cast<std::size_t> (frames)), std::vector<float> (static_cast<std::size_t> (frames)) };

    for (int n = 0; n < frames; ++n)
    {
        signal.left[static_cast<std::size_t> (n)] = sample (n, 0);
        signal.right[static_cast<std::size_t> (n)] = sample (n, 1);
    }

    return signal;
}

/** A level on the left and its negative on the right that rises from `quiet` to `loud` and
    back along raised cosines (a step would ring between samples), so that the true peak is
    the level itself. */
Signal loudStretch (int frames, int start, int length, int fade, float quiet, float loud)
{
    return make ("loud stretch", frames, [=] (int n, int ch) {
        const auto fadeIn = std::clamp ((n - (start - fade)) / static_cast<double> (fade), 0.0, 1.0);
        const auto fadeOut = std::clamp ((start + length + fade - n) / static_cast<double> (fade), 0.0, 1.0);
        const auto shape = 0.5 - 0.5 * std::cos (pi * std::min (fadeIn, fadeOut));
        const auto level = static_cast<float> (static_cast<double> (quiet) + static_cast<double> (loud - quiet) * shape);
        return ch == 0 ? level : -level; });
}

/** The signals whose true peak stands above their sample peak, and some ordinary ones. */
std::vector<Signal> testSignals (double sampleRate)
{
    const auto frames = static_cast<int> (sampleRate * 3);
    std::mt19937 random (7);
    std::normal_distribution<float> gaussian (0.0f, 0.3f);
    std::vector<float> noise (static_cast<std::size_t> (frames) * 2);
    std::generate (noise.begin(), noise.end(), [&] { return gaussian (random); });

    return {
        // Samples at +-0.707 of a full-scale sine: the true peak is 3 dB above the samples.
        make ("quarter-rate sine at 45 degrees", frames, [] (int n, int) { return static_cast<float> (std::sin (pi / 2.0 * n + pi / 4.0)); }),
        make ("full-scale square, 1 kHz", frames, [&] (int n, int) { return std::fmod (n * 1000.0 / sampleRate, 1.0) < 0.5 ? 1.0f : -1.0f; }),
        make ("full-scale square, 5 kHz", frames, [&] (int n, int) { return std::fmod (n * 5000.0 / sampleRate, 1.0) < 0.5 ? 1.0f : -1.0f; }),
        make ("full-scale square, quarter rate", frames, [] (int n, int) { return (n / 2) % 2 == 0 ? 1.0f : -1.0f; }),
        make ("clicks on quiet noise", frames, [&] (int n, int ch) {
            const auto click = n % 9600 == 100 ? (ch == 0 ? 1.0f : -1.0f) : n % 9600 == 101 ? (ch == 0 ? -1.0f : 1.0f) : 0.0f;
            return click + 0.01f * noise[static_cast<std::size_t> (2 * n + ch)]; }),
        make ("loud noise, +10 dB bursts", frames, [&] (int n, int ch) {
            const auto burst = (n / 4800) % 3 == 1 ? 3.16f : 1.0f;
            return burst * noise[static_cast<std::size_t> (2 * n + ch)]; }),
        make ("one loud channel", frames, [&] (int n, int ch) { return ch == 0 ? 2.0f * static_cast<float> (std::sin (2.0 * pi * 997.0 * n / sampleRate)) : 0.1f * noise[static_cast<std::size_t> (2 * n + 1)]; }),
    };
}

/** Runs the signal through the limiter in blocks of varying length and returns its output
    with the latency taken off (the same length as the input). */
Signal limit (const Signal& input, TruePeakLimiter::Settings settings)
{
    TruePeakLimiter limiter;
    limiter.prepare (settings);
    const auto frames = static_cast<int> (input.left.size());
    const auto latency = limiter.latencyFrames();

    std::vector<float> left (input.left), right (input.right);
    left.resize (static_cast<std::size_t> (frames + latency), 0.0f);
    right.resize (static_cast<std::size_t> (frames + latency), 0.0f);

    const int blockLengths[] = { 1, 17, 512, 4096, 1000 };
    int done = 0;

    for (int i = 0; done < frames + latency; ++i)
    {
        const auto length = std::min (std::min (blockLengths[i % 5], settings.maxBlockFrames), frames + latency - done);
        float* channels[] = { left.data() + done, right.data() + done };
        limiter.process (channels, length);
        done += length;
    }

    return { input.name, std::vector<float> (left.begin() + latency, left.end()), std::vector<float> (right.begin() + latency, right.end()) };
}

/** The reference: libebur128's four-times oversampled true peak, the louder channel, in dBTP. */
double meteredTruePeakDb (const Signal& signal, double sampleRate)
{
    auto* meter = ebur128_init (2, static_cast<unsigned long> (sampleRate), EBUR128_MODE_TRUE_PEAK);
    std::vector<float> interleaved;

    for (std::size_t n = 0; n < signal.left.size(); ++n)
        interleaved.insert (interleaved.end(), { signal.left[n], signal.right[n] });

    ebur128_add_frames_float (meter, interleaved.data(), signal.left.size());
    double left = 0.0, right = 0.0;
    ebur128_true_peak (meter, 0, &left);
    ebur128_true_peak (meter, 1, &right);
    ebur128_destroy (&meter);
    return decibels (std::max (left, right));
}

TEST (TruePeakDetector, FindsThePeakBetweenSamples)
{
    const struct
    {
        const char* name;
        double phaseRadians, cyclesPerSample;
    } cases[] = {
        { "quarter rate at 45 degrees", pi / 4.0, 0.25 },
        { "quarter rate at 30 degrees", pi / 6.0, 0.25 },
        { "one sixth of the rate at 90 degrees", pi / 2.0, 1.0 / 6.0 },
        { "997 Hz at 48 kHz", 0.3, 997.0 / 48000.0 },
    };

    for (const auto& c : cases)
    {
        constexpr int frames = 4800;
        constexpr float amplitude = 0.8f;
        std::vector<float> samples (frames), peaks (frames);

        for (int n = 0; n < frames; ++n)
            samples[static_cast<std::size_t> (n)] = amplitude * static_cast<float> (std::sin (2.0 * pi * c.cyclesPerSample * n + c.phaseRadians));

        TruePeakDetector detector;
        detector.prepare (1);
        const float* channels[] = { samples.data() };
        detector.process (channels, frames, peaks.data());

        const auto samplePeak = *std::max_element (samples.begin(), samples.end());
        const auto truePeak = *std::max_element (peaks.begin() + 100, peaks.end());
        EXPECT_NEAR (decibels (truePeak), decibels (amplitude), 0.1) << c.name << ", sample peak " << decibels (samplePeak);
    }
}

/** The detector's peaks worked out the plain way, frame by frame: the sample itself (phase 0)
    and the three interpolating phases, each summed from the oldest input frame on. */
std::vector<float> plainTruePeaks (const Signal& signal)
{
    std::vector<float> peaks (signal.left.size(), 0.0f);

    for (const auto* channel : { &signal.left, &signal.right })
    {
        const auto at = [&] (std::ptrdiff_t n) { return n >= 0 ? (*channel)[static_cast<std::size_t> (n)] : 0.0f; };

        for (std::size_t n = 0; n < peaks.size(); ++n)
        {
            const auto newest = static_cast<std::ptrdiff_t> (n);
            auto peak = std::abs (at (newest - TruePeakDetector::delayFrames));

            for (int phase = 1; phase < TruePeakDetector::oversampling; ++phase)
            {
                const auto& taps = TruePeakDetector::phaseTaps (phase);
                auto sum = taps[0] * at (newest - (TruePeakDetector::tapsPerPhase - 1));

                for (int tap = 1; tap < TruePeakDetector::tapsPerPhase; ++tap)
                    sum += taps[static_cast<std::size_t> (tap)] * at (newest - (TruePeakDetector::tapsPerPhase - 1) + tap);

                peak = std::max (peak, std::abs (sum));
            }

            peaks[n] = std::max (peaks[n], peak);
        }
    }

    return peaks;
}

TEST (TruePeakDetector, FindsTheSamePeaksOnEveryMachineAndAtEveryBlockLength)
{
    for (const auto& signal : testSignals (48000.0))
    {
        const auto expected = plainTruePeaks (signal);

        for (const auto lanes : { TruePeakDetector::Lanes::widestAvailable, TruePeakDetector::Lanes::four })
        {
            for (const auto blockFrames : { 1, 37, 256, 4096 })
            {
                TruePeakDetector detector;
                detector.prepare (2, lanes);
                std::vector<float> peaks (signal.left.size());

                for (std::size_t first = 0; first < peaks.size(); first += static_cast<std::size_t> (blockFrames))
                {
                    const auto frames = static_cast<int> (std::min (peaks.size() - first, static_cast<std::size_t> (blockFrames)));
                    const float* channels[] = { signal.left.data() + first, signal.right.data() + first };
                    detector.process (channels, frames, peaks.data() + first);
                }

                EXPECT_EQ (peaks, expected) << signal.name << ", blocks of " << blockFrames << (lanes == TruePeakDetector::Lanes::four ? ", four lanes" : ", widest lanes");
            }
        }
    }
}

TEST (TruePeakLimiter, OutputTruePeakNeverPassesTheCeiling)
{
    // The rates at which the reference meter oversamples four times, as the limiter does.
    for (const double sampleRate : { 44100.0, 48000.0, 88200.0 })
    {
        for (const auto& signal : testSignals (sampleRate))
        {
            for (const double ceilingDb : { -1.0, -2.0, -6.0 })
            {
                TruePeakLimiter::Settings settings;
                settings.sampleRate = sampleRate;
                settings.ceilingDb = ceilingDb;
                settings.maxBlockFrames = 4096;

                const auto before = meteredTruePeakDb (signal, sampleRate);
                const auto after = meteredTruePeakDb (limit (signal, settings), sampleRate);
                ASSERT_GT (before, ceilingDb) << signal.name; // every signal needs limiting
                EXPECT_LE (after, ceilingDb) << signal.name << " at " << sampleRate << " Hz, ceiling " << ceilingDb << ", true peak before " << before;
                // Limiting takes what it must and little more.
                EXPECT_GT (after, ceilingDb - 0.5) << signal.name << " at " << sampleRate << " Hz, ceiling " << ceilingDb;
            }
        }
    }
}

TEST (TruePeakLimiter, SignalsUnderTheCeilingPassUnchangedButDelayed)
{
    for (const double sampleRate : { 44100.0, 48000.0 })
    {
        const auto frames = static_cast<int> (sampleRate);
        const auto quiet = make ("quiet sine", frames, [&] (int n, int ch) { return 0.5f * static_cast<float> (std::sin (2.0 * pi * (440.0 + 110.0 * ch) * n / sampleRate)); });
        TruePeakLimiter::Settings settings;
        settings.sampleRate = sampleRate;

        const auto output = limit (quiet, settings);
        EXPECT_EQ (output.left, quiet.left) << sampleRate;
        EXPECT_EQ (output.right, quiet.right) << sampleRate;

        TruePeakLimiter limiter;
        limiter.prepare (settings);
        EXPECT_GT (limiter.latencyFrames(), 0);
        EXPECT_LT (limiter.latencyFrames(), static_cast<int> (0.005 * sampleRate)); // a few milliseconds
    }
}

/** The gain the limiter applied, frame by frame: output over input, on a steady signal with
    one loud stretch, both channels linked. */
TEST (TruePeakLimiter, GainFallsWithinTheLookAheadAndRisesBackSmoothly)
{
    constexpr double sampleRate = 48000.0;
    constexpr int frames = 144000, loudStart = 12000, loudFrames = 2400, fadeFrames = 960;
    constexpr float quietLevel = 0.25f, loudLevel = 2.0f;

    const struct
    {
        const char* name;
        double attackMs, releaseMs, ceilingDb;
    } cases[] = {
        { "default timing", 1.5, 80.0, -1.0 },
        { "short attack, long release", 0.5, 200.0, -1.0 },
        { "long attack, short release, low ceiling", 3.0, 20.0, -6.0 },
    };

    for (const auto& c : cases)
    {
        // The gain needed on the loud stretch is exactly ceiling / level.
        const auto input = loudStretch (frames, loudStart, loudFrames, fadeFrames, quietLevel, loudLevel);

        TruePeakLimiter::Settings settings;
        settings.sampleRate = sampleRate;
        settings.attackMs = c.attackMs;
        settings.releaseMs = c.releaseMs;
        settings.ceilingDb = c.ceilingDb;
        const auto output = limit (input, settings);

        std::vector<double> gain (frames);

        for (std::size_t n = 0; n < gain.size(); ++n)
        {
            gain[n] = output.left[n] / input.left[n];
            ASSERT_NEAR (output.right[n] / input.right[n], gain[n], 1.0e-6) << c.name << ": channels unlinked at " << n;
        }

        const auto needed = fromDecibels (c.ceilingDb) / loudLevel;
        const auto lowest = *std::min_element (gain.begin(), gain.end());
        const auto firstLoud = static_cast<std::size_t> (loudStart);

        // Down to what the loud stretch needs by its first frame, and not much further.
        EXPECT_LE (gain[firstLoud], needed) << c.name;
        EXPECT_GT (lowest, needed * fromDecibels (-0.2)) << c.name;

        // The descent fits in the look-ahead: unity until shortly before the level passes the ceiling.
        std::size_t passes = 0;

        while (std::abs (input.left[passes]) <= fromDecibels (c.ceilingDb - 0.1))
            ++passes;

        const auto attackFrames = static_cast<std::size_t> (c.attackMs * 0.001 * sampleRate) + 2 * TruePeakDetector::reachFrames + 2;
        EXPECT_EQ (gain[passes - attackFrames], 1.0) << c.name;
        EXPECT_LT (gain[passes], 1.0) << c.name;

        // No steps: each frame moves the gain by a fraction of the whole descent.
        double largestStep = 0.0;

        for (std::size_t n = 1; n < gain.size(); ++n)
            largestStep = std::max (largestStep, std::abs (gain[n] - gain[n - 1]));

        EXPECT_LT (largestStep, 4.0 * (1.0 - static_cast<double> (needed)) / (c.attackMs * 0.001 * sampleRate)) << c.name;

        // No overshoot: never above unity, and the way back up only rises.
        EXPECT_LE (*std::max_element (gain.begin(), gain.end()), 1.0) << c.name;
        const auto lastLoud = static_cast<std::size_t> (loudStart + loudFrames + fadeFrames);

        for (std::size_t n = lastLoud + 1; n < gain.size(); ++n)
            ASSERT_GE (gain[n], gain[n - 1] - 1.0e-7) << c.name << " at " << n;

        // Back to within 0.1 dB of unity after ten release time constants.
        const auto recovered = lastLoud + static_cast<std::size_t> (10.0 * c.releaseMs * 0.001 * sampleRate);
        EXPECT_GT (gain[recovered], fromDecibels (-0.1)) << c.name;
    }
}

TEST (TruePeakLimiter, ReportsItsLargestReductionAndTheTimeSpentReducing)
{
    constexpr double sampleRate = 48000.0, releaseMs = 80.0;
    constexpr int frames = 96000, loudStart = 4800, loudFrames = 24000, fadeFrames = 480;
    const auto input = loudStretch (frames, loudStart, loudFrames, fadeFrames, 0.5f, 2.0f);

    TruePeakLimiter::Settings settings;
    settings.sampleRate = sampleRate;
    settings.releaseMs = releaseMs;
    settings.ceilingDb = 0.0;
    TruePeakLimiter limiter;
    limiter.prepare (settings);

    auto left = input.left, right = input.right;

    for (int done = 0; done < frames; done += settings.maxBlockFrames)
    {
        float* channels[] = { left.data() + done, right.data() + done };
        limiter.process (channels, std::min (settings.maxBlockFrames, frames - done));
    }

    const auto statistics = limiter.statistics();
    EXPECT_NEAR (statistics.largestReductionDb, decibels (2.0), 0.2);
    EXPECT_EQ (statistics.frames, frames);

    // More than 1 dB off through the loud stretch, and at most through its fades and the
    // release from -6 dB back to -1 dB as well.
    const auto releaseFrames = releaseMs * 0.001 * sampleRate * std::log ((1.0 - 0.5) / (1.0 - static_cast<double> (fromDecibels (-1.0))));
    const auto share = static_cast<double> (statistics.framesReducedOverOneDb) / frames;
    EXPECT_GE (share, static_cast<double> (loudFrames) / frames);
    EXPECT_LE (share, (loudFrames + 2 * fadeFrames + releaseFrames) / frames);
}
} // namespace
} // namespace tidewell::render
