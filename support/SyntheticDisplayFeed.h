#pragma once

#include "engine/DisplayFeed.h"

#include <algorithm>
#include <cmath>

namespace tidewell::test
{
/** Writes plausible, moving display values into a feed, one call per 60 Hz tick: music at
    120 BPM with an accent every bar and a slow swell, a rider pulling it toward -16 dBFS,
    and the detector, threshold, difference and transient values that go with it. For
    pictures and benchmarks of the editor; the plug-in's editor shows the engine's feed. */
class SyntheticDisplayFeed
{
public:
    void writeNextTick (DisplayFeed& feed)
    {
        const auto t = static_cast<float> (tick);
        const auto phase = std::fmod (t, ticksPerBeat);
        const auto accent = (tick / static_cast<int> (ticksPerBeat)) % 4 == 0 ? 1.0f : 0.6f;
        const auto hit = accent * std::exp (-phase / 6.0f);
        const auto wobble = std::sin (t * 0.37f) * std::sin (t * 0.13f + 1.0f);

        const auto inputDb = -21.0f + 7.0f * std::sin (twoPi * t / 230.0f) + 9.0f * hit + 0.8f * wobble;
        smoothedInputDb += (inputDb - smoothedInputDb) * 0.08f;

        const auto targetGainDb = std::clamp ((-16.0f - smoothedInputDb) * 0.7f, -9.0f, 6.0f);
        gainDb += (targetGainDb - gainDb) * (targetGainDb < gainDb ? 0.25f : 0.05f);

        const auto input = dbToGain (inputDb);
        const auto gain = dbToGain (gainDb);
        const auto output = input * gain;
        const auto detector = dbToGain (smoothedInputDb + 2.0f);
        const auto flux = 0.5f + 2.6f * hit * hit + 0.12f * wobble;

        feed.inputRms = input;
        feed.outputRms = output;
        feed.detectorRms = detector;
        feed.appliedGain.store (gain, DisplayFeed::relaxed);
        feed.effectiveThreshold.store (0.12f, DisplayFeed::relaxed);
        feed.levelDifference[0].store (std::abs (input - detector) * 1.8f + 0.02f, DisplayFeed::relaxed);
        feed.levelDifference[1].store (std::abs (input - detector) * 1.6f + 0.02f, DisplayFeed::relaxed);
        feed.transientFlux.store (flux, DisplayFeed::relaxed);
        feed.transientThreshold.store (0.9f, DisplayFeed::relaxed);
        feed.transientActive.store (hit > 0.45f, DisplayFeed::relaxed);
        feed.attackActive[0].store (targetGainDb < gainDb, DisplayFeed::relaxed);
        feed.attackActive[1].store (targetGainDb < gainDb, DisplayFeed::relaxed);
        ++tick;
    }

private:
    static constexpr float ticksPerBeat = 30.0f; // 120 BPM at 60 ticks a second
    static constexpr float twoPi = 6.2831853f;

    static float dbToGain (float db) { return std::pow (10.0f, db / 20.0f); }

    int tick = 0;
    float smoothedInputDb = -21.0f;
    float gainDb = 0.0f;
};
} // namespace tidewell::test
