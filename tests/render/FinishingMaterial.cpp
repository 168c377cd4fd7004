/*
 * Generates repeatable test sounds and measures the loudness of a Sound in two separate ways.
 * finishingMaterials fills one buffer of seeded noise, then runs four per-sample formulas through
 * generate; two of them share a low-pass state, so the samples have to be computed in order.
 * referenceIntegratedLoudness filters, squares and gates the samples itself, while
 * measureWithEbur128 leaves that to libebur128. Both leave the integrated loudness empty when
 * there is nothing to measure.
 */
#include "FinishingMaterial.h"

#include <ebur128.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <random>

namespace tidewell::test
{
namespace
{
constexpr double pi = 3.14159265358979323846;

using Generator = std::function<void (long long frame, double seconds, float& left, float& right)>;

// Calls the generator once per frame in rising order, which the filters kept in the caller's
// variables rely on. left and right refer straight into the interleaved buffer, at 2n and 2n + 1,
// so what the generator assigns is the sound.
Sound generate (double seconds, int rate, const Generator& generator)
{
    const auto frames = static_cast<long long> (seconds * rate);
    Sound sound { 2, rate, SF_FORMAT_WAV | SF_FORMAT_FLOAT, std::vector<float> (static_cast<std::size_t> (frames * 2)) };

    for (long long n = 0; n < frames; ++n)
        generator (n, static_cast<double> (n) / rate, sound.samples[static_cast<std::size_t> (2 * n)], sound.samples[static_cast<std::size_t> (2 * n + 1)]);

    return sound;
}

double fromDecibels (double db) { return std::pow (10.0, db / 20.0); }
} // namespace

std::vector<Material> finishingMaterials (double seconds, int rate)
{
    std::mt19937 random (11);
    std::normal_distribution<double> gaussian (0.0, 1.0);
    std::vector<double> noise (static_cast<std::size_t> (seconds * rate * 2) + 2);
    std::generate (noise.begin(), noise.end(), [&] { return gaussian (random); });

    // Speech-like: syllables of band-limited noise, sentences that jump between levels, pauses.
    double lowPassed[2] {};
    // lowPassed[0] carries on from here into the steady noise below, so changing the order of the
    // generate calls changes that sound's first samples.
    const auto speech = generate (seconds, rate, [&] (long long n, double t, float& left, float& right) {
        const auto sentence = static_cast<int> (t / 2.5);
        const double sentenceDb[] = { -18.0, -6.0, -24.0, -10.0, -30.0, -4.0, -20.0 };
        const auto inPause = std::fmod (t, 2.5) > 2.1;
        // Half-waves of a 4 Hz sine, squared: 125 ms of sound, then 125 ms of silence.
        const auto syllable = std::pow (std::max (0.0, std::sin (2.0 * pi * 4.0 * t)), 2.0);
        // At t = 3 s the sentence is 1, so the gain is -6 dB, about 0.5, times the syllable. In
        // the last 0.4 s of a sentence it is 0.
        const auto gain = inPause ? 0.0 : fromDecibels (sentenceDb[sentence % 7]) * syllable;
        lowPassed[0] += 0.2 * (noise[static_cast<std::size_t> (2 * n)] - lowPassed[0]);
        left = right = static_cast<float> (gain * 0.8 * lowPassed[0]);
    });

    // Music: chords with quiet and loud sections, and drum hits.
    const auto music = generate (seconds, rate, [&] (long long n, double t, float& left, float& right) {
        const auto loud = static_cast<int> (t / 4.0) % 2 == 1;
        const auto level = fromDecibels (loud ? -10.0 : -28.0);
        double chord = 0.0;

        for (const double hz : { 220.0, 277.18, 329.63, 440.0 })
            chord += std::sin (2.0 * pi * hz * t) / 4.0;

        const auto beat = std::fmod (t, 0.5);
        // A hit falls to about 5 % in 0.1 s. The 0.5 s between hits is the 120 BPM passed in this
        // material's settings, so the two have to change together.
        const auto drum = std::exp (-beat * 30.0) * noise[static_cast<std::size_t> (2 * n + 1)] * (loud ? 0.12 : 0.02);
        left = static_cast<float> (level * chord + drum);
        right = static_cast<float> (level * chord * 0.8 + drum);
    });

    // Steady noise, lightly low-passed.
    const auto steady = generate (seconds, rate, [&] (long long n, double, float& left, float& right) {
        lowPassed[0] += 0.5 * (noise[static_cast<std::size_t> (2 * n)] - lowPassed[0]);
        lowPassed[1] += 0.5 * (noise[static_cast<std::size_t> (2 * n + 1)] - lowPassed[1]);
        left = static_cast<float> (0.05 * lowPassed[0]);
        right = static_cast<float> (0.05 * lowPassed[1]);
    });

    // Peaks between samples over a quiet chord: every 3 s a short burst of a quarter-rate
    // sine at 45 degrees (its samples at 0.7 of its peak), of a full-scale square wave, or
    // a click, in turn.
    const auto intersample = generate (seconds, rate, [&] (long long n, double t, float& left, float& right) {
        const auto burst = static_cast<int> (t / 3.0) % 3;
        const auto inBurst = std::fmod (t, 3.0) < 0.01;
        double value = 0.0;

        for (const double hz : { 196.0, 246.94, 293.66 })
            value += 0.15 * std::sin (2.0 * pi * hz * t);

        if (inBurst && burst == 0)
            value = std::sin (pi / 2.0 * static_cast<double> (n) + pi / 4.0);
        else if (inBurst && burst == 1)
            value = std::fmod (t * 1000.0, 1.0) < 0.5 ? 1.0 : -1.0;
        else if (inBurst && n % 240 == 0)
            value = 1.0;
        else if (inBurst && n % 240 == 1)
            value = -1.0;

        left = static_cast<float> (value);
        // The sign is flipped for the whole 3 s of a square-wave turn, chord included, so a sum of
        // both channels would cancel there.
        right = static_cast<float> (burst == 1 ? -value : value);
    });

    // The tests pick materials by position, [0], [1] and [3], so a new one belongs at the end.
    return {
        { "speech with level jumps", speech, { "--preset", "speech" } },
        { "music with quiet and loud sections", music, { "--preset", "music", "--bpm", "120" } },
        { "steady noise", steady, { "--preset", "gentle" } },
        { "intersample peaks", intersample, { "--preset", "gentle" } },
    };
}

// Needs 48 kHz input, and weighs the channels alike, which fits mono and stereo. Returns nothing
// if no 400 ms block gets over the gates.
std::optional<double> referenceIntegratedLoudness (const Sound& sound)
{
    // ITU-R BS.1770-4, the K-weighting's two stages at 48 kHz.
    const std::array<double, 3> shelfB { 1.53512485958697, -2.69169618940638, 1.19839281085285 }, shelfA { 1.0, -1.69065929318241, 0.73248077421585 };
    const std::array<double, 3> highPassB { 1.0, -2.0, 1.0 }, highPassA { 1.0, -1.99004745483398, 0.99007225036621 };

    const auto frames = sound.frames();
    std::vector<double> weightedSquares (static_cast<std::size_t> (frames), 0.0);

    for (int ch = 0; ch < sound.channels; ++ch)
    {
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0, u1 = 0, u2 = 0, v1 = 0, v2 = 0;

        for (long long n = 0; n < frames; ++n)
        {
            const double x = sound.at (n, ch);
            const auto y = shelfB[0] * x + shelfB[1] * x1 + shelfB[2] * x2 - shelfA[1] * y1 - shelfA[2] * y2;
            x2 = x1, x1 = x, y2 = y1, y1 = y;
            const auto v = highPassB[0] * y + highPassB[1] * u1 + highPassB[2] * u2 - highPassA[1] * v1 - highPassA[2] * v2;
            u2 = u1, u1 = y, v2 = v1, v1 = v;
            weightedSquares[static_cast<std::size_t> (n)] += v * v;
        }
    }

    const auto block = static_cast<long long> (0.4 * sound.sampleRate), step = block / 4;
    std::vector<double> blockPowers;

    // Only whole blocks count: at 48 kHz a block is 19200 frames and a step 4800, so one second
    // gives 7 blocks and 0.3 s gives none.
    for (long long start = 0; start + block <= frames; start += step)
    {
        double sum = 0.0;

        for (long long n = start; n < start + block; ++n)
            sum += weightedSquares[static_cast<std::size_t> (n)];

        blockPowers.push_back (sum / static_cast<double> (block));
    }

    const auto loudnessOf = [] (double power) { return -0.691 + 10.0 * std::log10 (power); };
    // Averages powers, not decibels, over the blocks louder than the gate.
    const auto gatedMean = [&] (double gateLufs) {
        double sum = 0.0;
        int count = 0;

        for (const auto power : blockPowers)
            if (power > 0.0 && loudnessOf (power) > gateLufs)
                sum += power, ++count;

        return count > 0 ? std::optional<double> (sum / count) : std::nullopt;
    };

    const auto absolute = gatedMean (-70.0);

    if (! absolute)
        return std::nullopt;

    // With a first mean of -20 LUFS this gate sits at -30 and drops pauses and quiet passages from
    // the result.
    const auto relative = gatedMean (loudnessOf (*absolute) - 10.0);
    return relative ? std::optional<double> (loudnessOf (*relative)) : std::nullopt;
}

Ebur128Figures measureWithEbur128 (const Sound& sound)
{
    auto* meter = ebur128_init (static_cast<unsigned> (sound.channels), static_cast<unsigned long> (sound.sampleRate),
                                EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_TRUE_PEAK);
    ebur128_add_frames_float (meter, sound.samples.data(), static_cast<std::size_t> (sound.frames()));

    Ebur128Figures figures;
    double value = 0.0;

    // libebur128 reports minus infinity when nothing passes its gate; the figure then stays empty.
    if (ebur128_loudness_global (meter, &value) == EBUR128_SUCCESS && std::isfinite (value))
        figures.integratedLufs = value;

    if (ebur128_loudness_range (meter, &value) == EBUR128_SUCCESS && std::isfinite (value))
        figures.rangeLu = value;

    // The peak comes back as a linear value, 0.5 for about -6 dB. The loudest channel counts, and
    // silence leaves the starting -1000.
    for (int ch = 0; ch < sound.channels; ++ch)
        if (ebur128_true_peak (meter, static_cast<unsigned> (ch), &value) == EBUR128_SUCCESS && value > 0.0)
            figures.truePeakDb = std::max (figures.truePeakDb, 20.0 * std::log10 (value));

    ebur128_destroy (&meter);
    return figures;
}
} // namespace tidewell::test
