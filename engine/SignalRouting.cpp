/*
 * Runs a stereo input through three ring-buffer delays and keeps their lengths in step with the
 * lag control. prepare sizes the delays and reset empties them; both mark d as not yet applied, so
 * updateDelays has to run before process for the first block to get its d. updateDelays gives the
 * detector and reference paths the same d, while the audible path keeps its own length.
 */
#include "engine/SignalRouting.h"

#include <algorithm>
#include <cmath>

namespace tidewell
{
int SignalRouting::latencySamplesFor (double sampleRateHz) noexcept
{
    // The product is truncated, not rounded: 96 kHz gives 944, and 44.1 kHz gives 433 from 433.65.
    return static_cast<int> (sampleRateHz * referenceLatencySamples / referenceSampleRateHz);
}

int SignalRouting::detectorDelayFor (float lagAmount, int latency) noexcept
{
    const auto twiceLatency = static_cast<float> (2 * latency);

    // With a latency of 472, a lag of 0.25 gives 236, 0.5 drops back to 0, 0.75 gives 236 again
    // and 1 gives 472.
    if (lagAmount < 0.5f)
        return static_cast<int> (std::floor (lagAmount * twiceLatency));

    return static_cast<int> (std::floor ((lagAmount - 0.5f) * static_cast<float> (latency) * 2.0f));
}

void SignalRouting::prepare (double sampleRateHz, int maximumBlockSamples, int samplesDelayedElsewhere)
{
    constexpr int numChannels = 2;
    sampleRate = sampleRateHz;
    latencySamples = latencySamplesFor (sampleRateHz);
    // Stays at 0 when more than the whole look-ahead is delayed elsewhere.
    audioDelaySamples = std::max (0, latencySamples - samplesDelayedElsewhere);

    // The audible path is delayed by the reported latency from the first block on, bypassed or not.
    audioDelay.prepare (numChannels, std::max (longestDelaySamples, latencySamples), maximumBlockSamples);
    audioDelay.setDelay (audioDelaySamples);
    appliedAudioDelay = audioDelaySamples;

    detectorDelay.prepare (numChannels, 3 * latencySamples, maximumBlockSamples);
    referenceDelay.prepare (numChannels, std::max (longestDelaySamples, latencySamples), maximumBlockSamples);
    // No lag of 0 or more yields -1, so the next updateDelays applies d whatever the lag is.
    detectorDelaySamples = -1;
    appliedExactDetectorDelay = 0.0;
}

void SignalRouting::reset() noexcept
{
    for (auto* delay : { &audioDelay, &detectorDelay, &referenceDelay })
        delay->reset();

    // As on a first start: the side paths take d from the first block's update on.
    detectorDelay.setDelay (0);
    referenceDelay.setDelay (0);
    audioDelay.setDelay (audioDelaySamples);
    appliedAudioDelay = audioDelaySamples;
    detectorDelaySamples = -1;
    appliedExactDetectorDelay = 0.0;
    envelopeLagSeen = 0.5f;
}

void SignalRouting::process (float* const* audio, float* const* detector, float* const* reference, int numSamples) noexcept
{
    // The side copies are taken first, because the last call overwrites audio with its delayed
    // self.
    detectorDelay.process (audio, detector, numSamples);
    referenceDelay.process (audio, reference, numSamples);
    audioDelay.process (audio, audio, numSamples);
}

void SignalRouting::updateDelays (float lagAmount, float envelopeLagAmount) noexcept
{
    if (appliedAudioDelay != audioDelaySamples)
    {
        appliedAudioDelay = audioDelaySamples;
        audioDelay.setDelay (audioDelaySamples);
    }

    const auto d = detectorDelayFor (lagAmount, latencySamples);

    if (d != detectorDelaySamples || envelopeLagSeen != envelopeLagAmount)
    {
        detectorDelaySamples = d;
        detectorDelay.setDelay (d);
        // At 44.1 kHz a lag of 0.25 gives d = 216, while the 236 samples of 48 kHz last 216.825
        // samples here: a shortfall of 0.825.
        appliedExactDetectorDelay = sampleRate == referenceSampleRateHz
            ? static_cast<double> (d)
            : static_cast<double> (detectorDelayFor (lagAmount, referenceLatencySamples)) * sampleRate / referenceSampleRateHz;
        referenceDelay.setDelay (d);
        envelopeLagSeen = envelopeLagAmount;
    }
}
} // namespace tidewell
