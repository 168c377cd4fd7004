#pragma once

#include "engine/DisplayFeed.h"

#include <algorithm>
#include <cmath>

namespace tidewell::test
{
namespace synthetic
{
constexpr float ticksPerBeat = 30.0f; // 120 BPM at 60 ticks a second
constexpr float twoPi = 6.2831853f;

/** A decaying hit on every beat, with an accent every fourth beat. */
inline float beatEnvelope (int tick)
{
    const auto beat = static_cast<int> (static_cast<float> (tick) / ticksPerBeat);
    const auto phase = static_cast<float> (tick) - static_cast<float> (beat) * ticksPerBeat;
    const auto accent = beat % 4 == 0 ? 1.0f : 0.55f;
    return accent * std::exp (-phase / 7.0f);
}
} // namespace synthetic

/** Writes plausible, moving display values for tick n (at 60 ticks a second) into a feed:
    a beat at 120 BPM with a transient on each beat, a level rider pulling the output toward
    a steady level, and the gain, threshold and difference that go with it. For pictures and
    benchmarks of the editor; the plug-in's editor shows the engine's own feed. */
inline void writeSyntheticDisplayValues (DisplayFeed& feed, int tick)
{
    const auto t = static_cast<float> (tick);
    const auto phrase = 0.5f + 0.5f * std::sin (synthetic::twoPi * t / 240.0f); // a slow swell over four seconds
    const auto hit = synthetic::beatEnvelope (tick);

    const auto input = 0.04f + 0.22f * phrase + 0.35f * hit + 0.02f * std::sin (t * 1.7f);
    const auto gain = std::clamp (0.16f / input, 0.55f, 1.45f) * (1.0f + 0.03f * std::sin (t * 0.9f));
    const auto output = input * gain;
    const auto threshold = 0.2f;
    const auto flux = 0.4f + 1.8f * hit + 0.15f * std::sin (t * 2.3f);

    feed.inputRms = input;
    feed.outputRms = output;
    feed.detectorRms = 0.7f * input + 0.05f;
    feed.appliedGain.store (gain, DisplayFeed::relaxed);
    feed.effectiveThreshold.store (threshold, DisplayFeed::relaxed);
    feed.levelDifference[0].store (std::abs (input - 0.16f) * 1.4f, DisplayFeed::relaxed);
    feed.levelDifference[1].store (std::abs (input - 0.15f) * 1.3f, DisplayFeed::relaxed);
    feed.transientFlux.store (flux, DisplayFeed::relaxed);
    feed.transientThreshold.store (0.9f, DisplayFeed::relaxed);
    feed.transientActive.store (hit > 0.5f, DisplayFeed::relaxed);
    feed.attackActive[0].store (gain < 0.98f, DisplayFeed::relaxed);
    feed.attackActive[1].store (gain < 0.98f, DisplayFeed::relaxed);
}
} // namespace tidewell::test
