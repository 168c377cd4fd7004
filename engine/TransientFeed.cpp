#include "engine/TransientFeed.h"

#include "engine/TransientDetector.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

namespace tidewell
{
TransientFeed::TransientFeed()
{
    prepare();
}

void TransientFeed::prepare()
{
    magnitudes.assign (numBins, 0.0f);
    analysisRing.assign (frameSamples, 0.0f);
    analysisWindow.resize (frameSamples);
    analysisRingPos = 0;
    hopCounter = 0;

    // Symmetric Hann window, in single precision.
    constexpr float twoPi = 6.2831855f;

    for (int i = 0; i < frameSamples; ++i)
        analysisWindow[static_cast<std::size_t> (i)] = 0.5f * (1.0f - std::cos (twoPi * static_cast<float> (i) / static_cast<float> (frameSamples - 1)));
}

void TransientFeed::process (const float* left, const float* right, int numSamples, TransientDetector& detector) noexcept
{
    int i = 0;

    while (i < numSamples)
    {
        // Up to the next frame or the end of the ring, whichever comes first.
        const auto chunk = std::min ({ numSamples - i, hopSamples - hopCounter, frameSamples - analysisRingPos });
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
        analysisRingPos = (analysisRingPos + chunk) & (frameSamples - 1);

        // A frame comes after every 256 samples, whatever the block boundaries.
        if (hopCounter == hopSamples)
        {
            analyseFrame (detector);
            hopCounter = 0;
        }
    }
}

void TransientFeed::analyseFrame (TransientDetector& detector) noexcept
{
    // Oldest sample first: the ring from the write position on, then its start.
    const auto tail = frameSamples - analysisRingPos;
    auto* frame = fft.timeDomain();
    juce::FloatVectorOperations::multiply (frame, analysisRing.data() + analysisRingPos, analysisWindow.data(), tail);
    juce::FloatVectorOperations::multiply (frame + tail, analysisRing.data(), analysisWindow.data() + tail, analysisRingPos);

    fft.forward();
    const auto* spectrum = fft.spectrum();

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
