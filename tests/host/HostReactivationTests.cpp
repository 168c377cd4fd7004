#include "tests/support/HostSession.h"

#include "tests/support/ReactivationFadeIn.h"

#include <gtest/gtest.h>

#include <cmath>

// A host deactivates and re-activates a plug-in when it changes its sample rate or block size,
// when the user switches it off and on, and around some state changes: the audio that follows
// must not start with a click.

using namespace tidewell::host;

namespace
{
constexpr double sampleRateHz = 48000.0;
constexpr int samplesBefore = 48000, samplesAfter = 24000;
constexpr double toneHz = 220.0;
constexpr float toneLevel = 0.5f;

float tone (std::int64_t n) { return toneLevel * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * toneHz * static_cast<double> (n) / sampleRateHz)); }

/** At least the given samples of the tone through blocks of the given length: left channel out. */
void play (juce::AudioPluginInstance& plugin, int blockSize, int samples, std::int64_t& n, std::vector<float>& output)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    for (int block = 0; block * blockSize < samples; ++block)
    {
        for (int i = 0; i < blockSize; ++i, ++n)
        {
            buffer.setSample (0, i, tone (n));
            buffer.setSample (1, i, tone (n));
        }

        plugin.processBlock (buffer, midi);
        output.insert (output.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
    }
}
} // namespace

/** Deactivated and re-activated while a tone plays, the plug-in is silent for its latency (its
    delay starts again empty) and then fades the tone in: no sample-to-sample step beyond 1.5
    times the tone's own steepest slope, and no frame from the re-activation on carries a click
    above 2 kHz. */
TEST (HostReactivation, OutputFadesInAfterTheLatencysSilence)
{
    for (const auto blockSize : { 64, 512, 2048 })
    {
        SCOPED_TRACE (blockSize);
        juce::String error;
        auto plugin = loadBuiltPlugin (sampleRateHz, blockSize, error);
        ASSERT_NE (plugin, nullptr) << error;

        std::int64_t n = 0;
        std::vector<float> before, after;
        plugin->prepareToPlay (sampleRateHz, blockSize);
        play (*plugin, blockSize, samplesBefore, n, before);
        plugin->releaseResources();
        plugin->prepareToPlay (sampleRateHz, blockSize);
        play (*plugin, blockSize, samplesAfter, n, after);
        plugin->releaseResources();

        const auto latency = plugin->getLatencySamples();
        ASSERT_GT (static_cast<int> (after.size()), latency + 4096);

        tidewell::test::expectFadeInAfterTheLatencysSilence (after, latency, blockSize, sampleRateHz, toneHz, toneLevel);
    }
}
