/*
 * Turns a succession of magnitude spectra into an on/off transient flag. process weighs how much
 * the inner bins rose since the call before, condenses that into one flux value, stores it in a
 * ring of recent values and derives the threshold from the ring. Two counters that advance by
 * hopSize then space the onsets and time the flag's hold, so process has to be called once a hop,
 * with the frames in order. The spectrum stored at the end is what the next call compares with.
 */
#include "engine/TransientDetector.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numeric>

namespace tidewell
{
namespace
{
constexpr float weightRampEndHz = 200.0f;
constexpr float weightRollOffStartHz = 8000.0f;
constexpr float lowestHighWeight = 0.1f;
constexpr float fluxScale = 100.0f;
constexpr float varianceFloor = 1.0e-8f;
constexpr int onsetSpacingDivisor = 50; // 20 ms
constexpr int holdDivisor = 20; // 50 ms

float weightForBin (int bin, int sampleRateHz, int frameSize) noexcept
{
    // With 1024 samples at 48 kHz the bins are 46.875 Hz apart: bin 4 (187.5 Hz) weighs 0.469, bin
    // 5 (234.375 Hz) weighs 1.
    const auto frequencyHz = static_cast<float> (bin) * static_cast<float> (sampleRateHz) / static_cast<float> (frameSize);

    // Low bins count little (hum, rumble); the weight then jumps to full at 200 Hz.
    if (frequencyHz < weightRampEndHz)
        return 0.5f * frequencyHz / weightRampEndHz;

    if (frequencyHz < weightRollOffStartHz)
        return 1.0f;

    // Falls as 1 / frequency: 0.5 at 16 kHz, with the floor of 0.1 taking over from 80 kHz.
    return std::max (weightRollOffStartHz / frequencyHz, lowestHighWeight);
}
} // namespace

TransientDetector::TransientDetector (int sampleRateHz, int frameSizeSamples, int hopSizeSamples)
    : TransientDetector (sampleRateHz, frameSizeSamples, hopSizeSamples, frameSizeSamples / 2)
{
}

// The vectors' initialisers read numBins, which works because the class declares it before them. A
// negative count gives empty vectors instead of a huge size.
TransientDetector::TransientDetector (int sampleRateHz, int frameSizeSamples, int hopSizeSamples, int numBinsAnalysed)
    : sampleRate (sampleRateHz),
      frameSize (frameSizeSamples),
      hopSize (hopSizeSamples),
      numBins (numBinsAnalysed),
      previousMagnitudes (static_cast<std::size_t> (std::max (0, numBins)), 0.0f),
      currentMagnitudes (static_cast<std::size_t> (std::max (0, numBins)), 0.0f),
      binWeights (static_cast<std::size_t> (std::max (0, numBins)), 0.0f),
      history (historyLength, 0.0f),
      minOnsetSpacing (sampleRateHz / onsetSpacingDivisor),
      holdLength (sampleRateHz / holdDivisor)
{
    for (int bin = 0; bin < numBins; ++bin)
        binWeights[static_cast<std::size_t> (bin)] = weightForBin (bin, sampleRate, frameSize);
}

void TransientDetector::reset() noexcept
{
    for (auto* values : { &previousMagnitudes, &currentMagnitudes, &history })
        std::fill (values->begin(), values->end(), 0.0f);

    historyPos = 0;
    mean = 0.0f;
    variance = 0.0f;
    flux = 0.0f;
    adaptiveThreshold = 0.0f;
    // Counting from 0 holds onsets back for one spacing, so the jump from the cleared spectrum to
    // the first frame raises no flag.
    samplesSinceOnset = 0;
    transientActive = false;
    heldSamples = 0;
}

void TransientDetector::process (const std::vector<float>& magnitudes) noexcept
{
    // A spectrum of another length is dropped whole: neither the history nor the counters move.
    if (magnitudes.size() != static_cast<std::size_t> (numBins))
        return;

    std::copy (magnitudes.begin(), magnitudes.end(), currentMagnitudes.begin());

    // Only increases count, and the two edge bins are left out. Eight running sums, so that
    // the loop vectorises.
    constexpr int lanes = 8;
    std::array<float, lanes> sums {};
    int i = 1;

    // With 512 bins the lanes cover bins 1 to 504 and the loop after them 505 to 510.
    for (; i + lanes <= numBins - 1; i += lanes)
    {
        for (int j = 0; j < lanes; ++j)
        {
            const auto bin = static_cast<std::size_t> (i + j);
            sums[static_cast<std::size_t> (j)] += std::max (0.0f, currentMagnitudes[bin] - previousMagnitudes[bin]) * binWeights[bin];
        }
    }

    for (; i < numBins - 1; ++i)
    {
        const auto bin = static_cast<std::size_t> (i);
        sums[0] += std::max (0.0f, currentMagnitudes[bin] - previousMagnitudes[bin]) * binWeights[bin];
    }

    auto sum = 0.0f;

    for (const auto s : sums)
        sum += s;

    const auto value = std::log1p (fluxScale * sum);

    // The new value goes in before the mean and deviation are taken, so it raises the threshold it
    // is measured against: with the default settings, a value v after silence meets about 0.2 v.
    history[static_cast<std::size_t> (historyPos)] = value;
    historyPos = (historyPos + 1) % historyLength;

    mean = std::accumulate (history.begin(), history.end(), 0.0f) / static_cast<float> (historyLength);

    float squares = 0.0f;

    for (const auto h : history)
        squares += (h - mean) * (h - mean);

    variance = squares / static_cast<float> (historyLength);

    flux = value;
    // The floor keeps the deviation at 0.0001 or more, so by default even a constant history has
    // its threshold slightly above the mean.
    const auto sd = std::sqrt (variance + varianceFloor);
    adaptiveThreshold = (k * sd + mean) * multiplier;

    // With a spacing of 960 samples and hops of 256, the fourth call after an onset sees 1024 and
    // is the first that can raise another, which restarts the hold.
    if (value > adaptiveThreshold && samplesSinceOnset >= minOnsetSpacing)
    {
        samplesSinceOnset = 0;
        transientActive = true;
        heldSamples = 0;
    }
    else if (transientActive)
    {
        // For a hold of 2400 samples, nine hops of 256 make 2304 and keep the flag; the tenth
        // makes 2560 and clears it.
        heldSamples += hopSize;

        if (heldSamples > holdLength)
        {
            transientActive = false;
            heldSamples = 0;
        }
    }

    std::copy (currentMagnitudes.begin(), currentMagnitudes.end(), previousMagnitudes.begin());

    // Saturates instead of overflowing on a very long run; only ">= spacing" is ever asked.
    if (samplesSinceOnset <= std::numeric_limits<int>::max() - hopSize)
        samplesSinceOnset += hopSize;
}
} // namespace tidewell
