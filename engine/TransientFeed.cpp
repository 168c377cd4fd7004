#include "engine/TransientFeed.h"

#include "engine/TransientDetector.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace tidewell
{
namespace
{
/** A symmetric Hann window of length samples, in single precision. */
std::vector<float> hannWindow (int length)
{
    constexpr float twoPi = 6.2831855f;
    std::vector<float> window (static_cast<std::size_t> (length));

    for (int i = 0; i < length; ++i)
        window[static_cast<std::size_t> (i)] = 0.5f * (1.0f - std::cos (twoPi * static_cast<float> (i) / static_cast<float> (length - 1)));

    return window;
}

double sumOf (const std::vector<float>& values)
{
    return std::accumulate (values.begin(), values.end(), 0.0);
}
} // namespace

TransientFeed::TransientFeed()
{
    prepare (referenceSampleRateHz);
}

void TransientFeed::prepare (double sampleRateHz)
{
    const auto scale = sampleRateHz / referenceSampleRateHz;
    const auto frame = RealFft::smoothSizeNear (referenceFrameSamples * scale);

    if (fft == nullptr || fft->getSize() != frame)
        fft = std::make_unique<RealFft> (frame);

    frameSamples = frame;
    exactHopSamples = std::max (1.0, referenceHopSamples * scale);
    hopSamples = static_cast<int> (std::lround (exactHopSamples));
    const auto binsBelowTop = static_cast<int> (std::ceil (highestAnalysedHz * frameSamples / sampleRateHz - 1.0e-9));
    numBins = std::clamp (binsBelowTop, 1, frameSamples / 2);

    magnitudes.assign (static_cast<std::size_t> (numBins), 0.0f);
    analysisRing.assign (static_cast<std::size_t> (frameSamples), 0.0f);
    reset();

    // A magnitude is a sum over the frame: a longer frame gives a louder spectrum. Scaled so
    // that its sum is the reference window's, the window gives a tone the same magnitude at
    // every rate, and a noise too, since the bins are as wide.
    analysisWindow = hannWindow (frameSamples);

    if (frameSamples != referenceFrameSamples)
    {
        const auto gain = static_cast<float> (sumOf (hannWindow (referenceFrameSamples)) / sumOf (analysisWindow));

        for (auto& w : analysisWindow)
            w *= gain;
    }
}

void TransientFeed::reset() noexcept
{
    std::fill (magnitudes.begin(), magnitudes.end(), 0.0f);
    std::fill (analysisRing.begin(), analysisRing.end(), 0.0f);
    analysisRingPos = 0;
    hopCounter = 0;
    hopsDone = 0;
    currentHopSamples = nextHopSamples();
}

void TransientFeed::process (const float* left, const float* right, int numSamples, TransientDetector& detector) noexcept
{
    int i = 0;

    while (i < numSamples)
    {
        // Up to the next frame or the end of the ring, whichever comes first.
        const auto chunk = std::min ({ numSamples - i, currentHopSamples - hopCounter, frameSamples - analysisRingPos });
        auto* ring = analysisRing.data() + analysisRingPos;

        if (right != nullptr)
        {
            for (int j = 0; j < chunk; ++j)
                ring[j] = (left[i + j] + right[i + j]) * 0.5f;
        }
        else
        {
            std::copy (left + i, left + i + chunk, ring);
        }

        i += chunk;
        hopCounter += chunk;
        analysisRingPos += chunk;
        analysisRingPos = analysisRingPos == frameSamples ? 0 : analysisRingPos;

        // A frame comes after every hop, whatever the block boundaries.
        if (hopCounter == currentHopSamples)
        {
            analyseFrame (detector);
            hopCounter = 0;
            ++hopsDone;
            currentHopSamples = nextHopSamples();
        }
    }
}

int TransientFeed::nextHopSamples() const noexcept
{
    // Hop k ends on the sample nearest k + 1 exact hops.
    const auto end = [this] (long long hops) { return std::llround (static_cast<double> (hops) * exactHopSamples); };
    return static_cast<int> (end (hopsDone + 1) - end (hopsDone));
}

void TransientFeed::analyseFrame (TransientDetector& detector) noexcept
{
    // Oldest sample first: the ring from the write position on, then its start.
    const auto tail = frameSamples - analysisRingPos;
    auto* frame = fft->timeDomain();
    juce::FloatVectorOperations::multiply (frame, analysisRing.data() + analysisRingPos, analysisWindow.data(), tail);
    juce::FloatVectorOperations::multiply (frame + tail, analysisRing.data(), analysisWindow.data() + tail, analysisRingPos);

    fft->forward();
    const auto* spectrum = fft->spectrum();

    // The square root of the squares: hypot's value within rounding, without its cost (a frame
    // of audio cannot come near overflowing the squares).
    for (int bin = 0; bin < numBins; ++bin)
    {
        const auto re = spectrum[2 * bin];
        const auto im = spectrum[2 * bin + 1];
        magnitudes[static_cast<size_t> (bin)] = std::sqrt (re * re + im * im);
    }

    detector.process (magnitudes);
}
} // namespace tidewell
