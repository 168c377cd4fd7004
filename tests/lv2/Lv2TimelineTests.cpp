// The LV2 follows the host's timeline as the VST3 does: positions as Ardour sends them (the
// time of the plug-in's output, only when the transport starts, locates or changes), after
// histories of any length, give the music the same samples.
#include "LilvHost.h"
#include "ReferenceParameters.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace tidewell::lv2test;

namespace
{
constexpr double sampleRateHz = 48000.0;
constexpr double bpm = 120.0;

/** history samples of silence, stopped where the music starts or playing up to it, then
    the music playing from the timeline's start; returns the music's output. */
std::array<std::vector<float>, 2> renderAfter (const std::array<std::vector<float>, 2>& music, int history, bool playing, int blockSize)
{
    PluginInstance plugin (sampleRateHz, blockSize);
    plugin.setParameter ("level", 0.9f);
    plugin.setParameter ("threshold", 0.0f);
    plugin.setParameter ("maxGain", 1.0f);

    const auto latency = static_cast<std::int64_t> (expectedLatencyFor (sampleRateHz));
    const auto musicSamples = static_cast<std::int64_t> (music[0].size());
    std::array<std::vector<float>, 2> input, output;

    for (std::size_t ch = 0; ch < 2; ++ch)
    {
        input[ch].assign (static_cast<std::size_t> (history), 0.0f);
        input[ch].insert (input[ch].end(), music[ch].begin(), music[ch].end());
        output[ch].assign (input[ch].size(), 0.0f);
    }

    const auto total = static_cast<std::int64_t> (input[0].size());
    auto musicStarted = false;

    for (std::int64_t start = 0; start < total;)
    {
        const auto inMusic = start >= history;
        const auto timeline = playing || inMusic ? start - history : 0; // the input's time
        auto length = std::min<std::int64_t> (blockSize, total - start);

        // A stopped transport starts playing at a block boundary.
        if (! playing && ! inMusic)
            length = std::min<std::int64_t> (length, history - start);

        if (start == 0 || (inMusic && ! musicStarted && ! playing))
        {
            const auto frame = timeline - latency;
            plugin.sendPosition (frame, static_cast<double> (frame) * bpm / (60.0 * sampleRateHz), static_cast<float> (bpm), playing || inMusic ? 1.0f : 0.0f);
        }

        musicStarted = musicStarted || inMusic;
        const auto offset = static_cast<std::size_t> (start);
        const float* in[2] { input[0].data() + offset, input[1].data() + offset };
        float* out[2] { output[0].data() + offset, output[1].data() + offset };
        plugin.run (in, out, static_cast<int> (length));
        start += length;
    }

    std::array<std::vector<float>, 2> heard;

    for (std::size_t ch = 0; ch < 2; ++ch)
        heard[ch].assign (output[ch].begin() + history + latency, output[ch].begin() + history + musicSamples);

    return heard;
}
} // namespace

TEST (Lv2Timeline, TheSameStretchOfTheTimelineSoundsTheSameAfterAnyHistory)
{
    const auto music = noise (static_cast<std::size_t> (sampleRateHz) * 2, 5);
    const auto reference = renderAfter (music, 0, true, 512);

    for (const auto blockSize : { 64, 512, 1000 })
        for (const auto history : { 0, 1, 100, 511, 513, 2088 })
            for (const auto playing : { false, true })
                EXPECT_TRUE (renderAfter (music, history, playing, blockSize) == reference)
                    << "blocks of " << blockSize << ", " << history << " samples " << (playing ? "playing" : "stopped") << " before";
}
