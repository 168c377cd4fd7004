// The forecast of the loudness the true-peak limiter takes, against the limiter itself run on
// the same material and measured by libebur128.
#include "finishing/LimitingForecast.h"
#include "finishing/LoudnessMeter.h"
#include "finishing/TruePeakLimiter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace tidewell::render
{
namespace
{
// 20 s of material is 960000 frames: 234 whole blocks and a last one of 1536, so the loops below
// have to cope with a short block.
constexpr double sampleRate = 48000.0, ceilingDb = -1.0;
constexpr int channels = 2, blockFrames = 4096, materialFrames = 20 * 48000;

/** How close the forecast comes: within 0.1 LU (one finishing pass lands on the target) where
    the limiter takes little, a little more where it takes many LU. */
double forecastToleranceLu (double takenLu) { return 0.1 + 0.01 * std::abs (takenLu); }

// Stereo test material: channel ch of frame n is at index 2 * n + ch. The name only labels
// failures.
struct Material
{
    std::string name;
    std::vector<float> interleaved; // peaks near full scale
};

// Calls sample once per frame and channel, in order, each time with a fresh noise value, so the
// channels get different noise. The fixed seed gives every material the same noise sequence.
Material make (const std::string& name, const std::function<float (int frame, int channel, float noise)>& sample)
{
    std::mt19937 random (3);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    Material material { name, std::vector<float> (static_cast<std::size_t> (materialFrames * channels)) };

    for (int n = 0; n < materialFrames; ++n)
        for (int ch = 0; ch < channels; ++ch)
            material.interleaved[static_cast<std::size_t> (n * channels + ch)] = sample (n, ch, noise (random));

    return material;
}

/** Dynamics from percussive to steady, so the limiter's share differs from one to the next. */
std::vector<Material> materials()
{
    // The lambdas may capture this by reference, because make calls them to the end before it
    // returns and stores only the samples.
    const auto pi = std::acos (-1.0);
    return {
        make ("drum-like bursts", [] (int n, int, float noise) { return noise * std::exp (-static_cast<float> (n % 12000) / 1500.0f); }),
        make ("phrases with pauses", [&] (int n, int ch, float noise) {
            const auto syllable = static_cast<float> (0.5 - 0.5 * std::cos (2.0 * pi * n / 9600.0));
            // Blocks of 2 s, two on and one off: a phrase of 4 s, then 2 s of faint noise. A
            // syllable lasts 0.2 s and its envelope is 0 where a phrase starts and ends, so there
            // is no click.
            const auto inPhrase = (n / 96000) % 3 != 2;
            return inPhrase ? 0.6f * syllable * (0.7f * static_cast<float> (std::sin (2.0 * pi * 180.0 * n / sampleRate + ch)) + 0.3f * noise) : 0.001f * noise; }),
        make ("plucked notes between silences", [&] (int n, int ch, float) {
            // Half a second of note, half a second of digital silence. The decay reaches exp (-5),
            // under 1 %, by the end of the note.
            const auto inNote = (n / 24000) % 2 == 0;
            const auto decay = std::exp (-static_cast<float> (n % 24000) / 4800.0f);
            return inNote ? decay * static_cast<float> (std::sin (2.0 * pi * 220.0 * n / sampleRate + ch)) : 0.0f; }),
        make ("steady tone with rare clicks", [&] (int n, int, float) {
            // One sample every half second. The tone has then run through 220 whole cycles and is
            // at zero, so the click peaks at about 0.9.
            const auto click = n % 24000 == 0 ? 0.9f : 0.0f;
            return 0.1f * static_cast<float> (std::sin (2.0 * pi * 440.0 * n / sampleRate)) + click; }),
    };
}

LimitingForecast forecastOf (const Material& material)
{
    LoudnessMeter meter (channels, sampleRate, LoudnessMeter::Peaks::ownDetector, LoudnessMeter::Blocks::bounded);
    LimitingForecast forecast (channels, sampleRate);

    for (int first = 0; first < materialFrames; first += blockFrames)
    {
        const auto frames = std::min (blockFrames, materialFrames - first);
        const auto* block = material.interleaved.data() + first * channels;
        // The meter has to take the block first, because lastFramePeaks() is passed on as the
        // peaks of this same block.
        meter.add (block, frames);
        forecast.add (block, meter.lastFramePeaks(), frames);
    }

    return forecast;
}

/** The integrated loudness (libebur128) of the material raised by `gainDb`, through the limiter or not. */
double loudnessAt (const Material& material, double gainDb, bool limited)
{
    TruePeakLimiter::Settings settings;
    settings.ceilingDb = ceilingDb;
    TruePeakLimiter limiter;
    limiter.prepare (settings);
    LoudnessMeter meter (channels, sampleRate, LoudnessMeter::Peaks::notMeasured);
    // Decibels to an amplitude factor: +6 dB is 1.995, +18 dB is 7.94.
    const auto gain = static_cast<float> (std::pow (10.0, gainDb / 20.0));
    std::vector<float> left (blockFrames), right (blockFrames), interleaved (blockFrames * channels);
    float* planar[] = { left.data(), right.data() };

    for (int first = 0; first < materialFrames; first += blockFrames)
    {
        const auto frames = std::min (blockFrames, materialFrames - first);

        for (int i = 0; i < frames; ++i)
        {
            left[static_cast<std::size_t> (i)] = gain * material.interleaved[static_cast<std::size_t> ((first + i) * channels)];
            right[static_cast<std::size_t> (i)] = gain * material.interleaved[static_cast<std::size_t> ((first + i) * channels + 1)];
        }

        // The limiter changes the planar channels in place, while the meter wants interleaved
        // samples; the loops around this call convert between the two. Without the limiter the
        // path is otherwise the same, so the two loudnesses differ by its effect alone.
        if (limited)
            limiter.process (planar, frames);

        for (int i = 0; i < frames; ++i)
        {
            interleaved[static_cast<std::size_t> (2 * i)] = left[static_cast<std::size_t> (i)];
            interleaved[static_cast<std::size_t> (2 * i + 1)] = right[static_cast<std::size_t> (i)];
        }

        meter.add (interleaved.data(), frames);
    }

    // The material has to yield an integrated loudness, since the value is read without a check.
    return *meter.result().integratedLufs;
}

TEST (LimitingForecast, ForeseesTheLoudnessTheLimiterTakesAtEveryGain)
{
    for (const auto& material : materials())
    {
        // Analysed once, before any gain is known; the same forecast then answers for each of the
        // gains.
        const auto forecast = forecastOf (material);

        for (const auto gainDb : { 2.0, 6.0, 12.0, 18.0 })
        {
            // Both runs have the same gain, so it cancels out and the limiter's change remains,
            // negative where loudness is lost. If it takes 3 LU, taken is -3 and the tolerance
            // 0.13 LU.
            const auto taken = loudnessAt (material, gainDb, true) - loudnessAt (material, gainDb, false);
            EXPECT_NEAR (forecast.loudnessChangeLu (gainDb, ceilingDb), taken, forecastToleranceLu (taken)) << material.name << " at +" << gainDb << " dB";
        }
    }
}

TEST (LimitingForecast, FindsTheGainThatLandsOnTheLoudnessWanted)
{
    for (const auto& material : materials())
    {
        const auto forecast = forecastOf (material);

        // Below the ceiling nothing is taken, so the gain is the loudness wanted.
        EXPECT_NEAR (forecast.loudnessChangeLu (-8.0, ceilingDb), 0.0, 1.0e-9) << material.name;
        EXPECT_NEAR (forecast.gainForLoudnessChange (-8.0, ceilingDb), -8.0, 1.0e-6) << material.name;

        for (const auto wantedLu : { 3.0, 6.0 })
        {
            const auto gainDb = forecast.gainForLoudnessChange (wantedLu, ceilingDb);
            // The limiter can only cost loudness here, so the gain has to make up for it. If it
            // took 1.5 LU at +7.5 dB, that gain would land on 6 LU.
            EXPECT_GE (gainDb, wantedLu) << material.name;
            // Holds the forecast to its own figures, hence the tight 0.01. The last check then
            // holds the gain to the limiter's real output, measured against the untouched
            // material.
            EXPECT_NEAR (gainDb + forecast.loudnessChangeLu (gainDb, ceilingDb), wantedLu, 0.01) << material.name;
            const auto taken = loudnessAt (material, gainDb, true) - loudnessAt (material, gainDb, false);
            EXPECT_NEAR (loudnessAt (material, gainDb, true) - loudnessAt (material, 0.0, false), wantedLu, forecastToleranceLu (taken)) << material.name << " wanting +" << wantedLu << " LU";
        }
    }
}
} // namespace
} // namespace tidewell::render
