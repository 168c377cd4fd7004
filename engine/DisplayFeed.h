#pragma once

#include <array>
#include <atomic>

namespace tidewell
{
/** What the engine publishes for the editor: written once per processed block by the audio
    thread, sampled by the editor's timer without locks. The three RMS meters use ordered
    stores; the rest are relaxed, and a reader may see values of different blocks together. */
struct DisplayFeed
{
    std::atomic<float> inputRms { 0.0f }; // linear RMS of the delayed input, both channels pooled
    std::atomic<float> outputRms { 0.0f }; // before the final clamp; 0 while the silence gate is shut
    std::atomic<float> detectorRms { 0.0f };
    std::atomic<float> appliedGain { 1.0f }; // linear factor of the last sample, after lag and swell
    std::atomic<float> effectiveThreshold { 0.0f }; // linear amplitude
    std::array<std::atomic<float>, 2> levelDifference {}; // linear amplitude per channel
    std::atomic<float> transientFlux { 0.0f }; // ln (1 + 100 * flux)
    std::atomic<float> transientThreshold { 0.0f }; // same scale as the flux
    std::atomic<bool> transientActive { false };
    std::array<std::atomic<bool>, 2> attackActive {};

    static constexpr auto relaxed = std::memory_order_relaxed;
};
} // namespace tidewell
