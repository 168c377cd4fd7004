#pragma once

#include "engine/RealFft.h"

#include <memory>
#include <vector>

namespace tidewell
{
class TransientDetector;

/** Feeds the transient detector: keeps the last frame of the mono reference and, every hop
    whatever the block boundaries, hands the magnitude spectrum of the Hann-windowed frame to
    the detector. At 48 kHz a frame is 1024 samples and a hop 256, and the spectrum's 512
    bins reach 24 kHz; at every other rate the frame and the hop last as long, the bins are
    as far apart and reach no higher, and a sound gives the same magnitudes. */
class TransientFeed
{
public:
    static constexpr double referenceSampleRateHz = 48000.0;
    static constexpr int referenceFrameSamples = 1024;
    static constexpr int referenceHopSamples = 256;
    /** The top of the analysed band: the reference rate's Nyquist frequency. */
    static constexpr double highestAnalysedHz = 24000.0;

    TransientFeed();

    /** Sizes the frame, the hop and the band for the rate, builds the window and clears the
        history and the hop count. Allocates. */
    void prepare (double sampleRateHz);

    /** Clears the history and the hop count, as prepare leaves them. */
    void reset() noexcept;

    /** right may be null for a mono reference. */
    void process (const float* left, const float* right, int numSamples, TransientDetector& detector) noexcept;

    int getFrameSamples() const noexcept { return frameSamples; }
    /** The nominal hop; at a rate where it is not a whole number of samples, hops of one
        sample more or less keep the frames on time. */
    int getHopSamples() const noexcept { return hopSamples; }
    /** Magnitudes handed to the detector each hop: the bins below highestAnalysedHz. */
    int getNumBins() const noexcept { return numBins; }
    const std::vector<float>& getAnalysisWindow() const noexcept { return analysisWindow; }

private:
    void analyseFrame (TransientDetector& detector) noexcept;
    int nextHopSamples() const noexcept;

    std::unique_ptr<RealFft> fft;
    std::vector<float> analysisWindow, analysisRing, magnitudes;
    int frameSamples = 0;
    int hopSamples = 0;
    double exactHopSamples = 0.0;
    long long hopsDone = 0;
    int currentHopSamples = 0;
    int numBins = 0;
    int analysisRingPos = 0;
    int hopCounter = 0;
};
} // namespace tidewell
