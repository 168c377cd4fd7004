#pragma once

#include "engine/RealFft.h"

#include <vector>

namespace tidewell
{
class TransientDetector;

/** Feeds the transient detector: keeps the last 1024 samples of the mono reference and,
    every 256 samples whatever the block boundaries, hands the magnitude spectrum of the
    Hann-windowed frame to the detector. */
class TransientFeed
{
public:
    static constexpr int fftOrder = 10;
    static constexpr int frameSamples = 1 << fftOrder;
    static constexpr int hopSamples = 256;
    static constexpr int numBins = frameSamples / 2;

    TransientFeed();

    /** Clears the history and the hop count, and builds the window. */
    void prepare();

    /** right may be null for a mono reference. */
    void process (const float* left, const float* right, int numSamples, TransientDetector& detector) noexcept;

    const std::vector<float>& getAnalysisWindow() const noexcept { return analysisWindow; }

private:
    void analyseFrame (TransientDetector& detector) noexcept;

    RealFft fft { fftOrder };
    std::vector<float> analysisWindow, analysisRing, magnitudes;
    int analysisRingPos = 0;
    int hopCounter = 0;
};
} // namespace tidewell
