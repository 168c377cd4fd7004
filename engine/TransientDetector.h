#pragma once

#include <vector>

namespace tidewell
{
/** Spectral-flux onset detector: sums the frequency-weighted increases of magnitude against
    the previous frame, compresses the sum logarithmically and compares it with an adaptive
    threshold (mean plus k standard deviations of the last 64 values, times a multiplier).
    An onset raises transientActive for about 50 ms. Allocates only when constructed. */
class TransientDetector
{
public:
    /** Analyses all frameSizeSamples / 2 bins of a frame. */
    TransientDetector (int sampleRateHz, int frameSizeSamples, int hopSizeSamples);

    /** Analyses the lowest numBinsAnalysed bins of a frame (bin b at b * rate / frame Hz). */
    TransientDetector (int sampleRateHz, int frameSizeSamples, int hopSizeSamples, int numBinsAnalysed);

    /** Forgets every frame and onset seen, as when constructed; the settings stay. */
    void reset() noexcept;

    /** One analysis step, given the magnitudes of the newest frame (numBins values). */
    void process (const std::vector<float>& magnitudes) noexcept;

    int sampleRate;
    int frameSize;
    int hopSize;
    int numBins;
    std::vector<float> previousMagnitudes;
    std::vector<float> currentMagnitudes;
    std::vector<float> binWeights;
    std::vector<float> history;
    int historyPos = 0;
    float mean = 0.0f;
    float variance = 0.0f;
    float flux = 0.0f; // latest compressed flux, ln (1 + 100 * sum)
    float adaptiveThreshold = 0.0f;
    float k = 1.5f; // standard deviations above the mean
    float multiplier = 1.0f;
    int minOnsetSpacing; // samples between two onsets
    int samplesSinceOnset = 0;
    bool transientActive = false;
    int heldSamples = 0;
    int holdLength; // samples the flag stays on after an onset

    static constexpr int historyLength = 64;
};
} // namespace tidewell
