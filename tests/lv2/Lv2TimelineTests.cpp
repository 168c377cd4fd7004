// The LV2 follows the host's timeline as the VST3 does: positions as Ardour sends them (the
// time of the plug-in's output, only when the transport starts, locates or changes), after
// histories of any length, give the music the same samples.
#include "LevelHard.h"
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
    levelHard (plugin);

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

namespace
{
/** The music playing from the timeline's start, a loop back at `jumpAt` samples to `to`,
    the host telling the plug-in only then; blocks of blockSize up to the jump and after it. */
std::array<std::vector<float>, 2> renderWithJump (const std::array<std::vector<float>, 2>& music, std::int64_t jumpAt, std::int64_t to, int blockSize)
{
    PluginInstance plugin (sampleRateHz, blockSize);
    levelHard (plugin);
    const auto latency = static_cast<std::int64_t> (expectedLatencyFor (sampleRateHz));
    const auto total = static_cast<std::int64_t> (music[0].size());
    std::array<std::vector<float>, 2> output { std::vector<float> (music[0].size()), std::vector<float> (music[1].size()) };

    for (std::int64_t start = 0; start < total;)
    {
        const auto length = std::min<std::int64_t> ({ blockSize, total - start, start < jumpAt ? jumpAt - start : total });

        if (start == 0 || start == jumpAt)
        {
            const auto frame = (start == 0 ? 0 : to) - latency;
            plugin.sendPosition (frame, static_cast<double> (frame) * bpm / (60.0 * sampleRateHz), static_cast<float> (bpm), 1.0f);
        }

        const auto offset = static_cast<std::size_t> (start);
        const float* in[2] { music[0].data() + offset, music[1].data() + offset };
        float* out[2] { output[0].data() + offset, output[1].data() + offset };
        plugin.run (in, out, static_cast<int> (length));
        start += length;
    }

    EXPECT_EQ (plugin.reportedLatency(), static_cast<float> (latency));
    return output;
}
} // namespace

TEST (Lv2Timeline, ALoopMovesTheGridAlikeAtEveryHostBlockLength)
{
    const auto music = noise (static_cast<std::size_t> (sampleRateHz) * 2, 6);

    for (const auto to : { std::int64_t { 10000 }, std::int64_t { 123457 } })
    {
        const auto first = renderWithJump (music, 48000, to, 1000);

        for (const auto blockSize : { 64, 320 })
            EXPECT_TRUE (renderWithJump (music, 48000, to, blockSize) == first) << "blocks of " << blockSize << ", to " << to;
    }
}
