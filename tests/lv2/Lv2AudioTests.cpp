// Audio through the plug-in as an LV2 host runs it: lilv instantiates it from the bundle,
// parameters arrive as patch:Set messages on the control port, latency is read from its port.
#include "LevelHard.h"
#include "LilvHost.h"
#include "ReferenceParameters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tidewell::lv2test;

namespace
{
constexpr double sampleRateHz = 48000.0;
constexpr int blockSize = 512;

/** Where output differs from the input delayed by delay samples (silence before it), or -1. */
long firstDifferenceFromDelayedInput (const std::array<std::vector<float>, 2>& input,
                                      const std::array<std::vector<float>, 2>& output, std::size_t delay)
{
    for (std::size_t channel = 0; channel < 2; ++channel)
        for (std::size_t n = 0; n < output[channel].size(); ++n)
            if (output[channel][n] != (n >= delay ? input[channel][n - delay] : 0.0f))
                return static_cast<long> (n);

    return -1;
}

std::size_t latencyAtTheTestRate() { return static_cast<std::size_t> (expectedLatencyFor (sampleRateHz)); }
} // namespace

TEST (Lv2Audio, ReportsTheLatencyOnItsPortScaledWithTheRate)
{
    const struct
    {
        double rateHz;
        int latency;
    } cases[] = {
        { 44100.0, 433 + 470 },
        { 48000.0, 472 + 512 },
        { 88200.0, 867 + 941 },
        { 96000.0, 944 + 1024 },
        { 192000.0, 1888 + 2048 },
    };

    for (const auto& c : cases)
    {
        PluginInstance plugin (c.rateHz, blockSize);
        plugin.process (noise (blockSize, 1), blockSize);
        EXPECT_EQ (plugin.reportedLatency(), static_cast<float> (c.latency)) << c.rateHz;
        EXPECT_EQ (expectedLatencyFor (c.rateHz), c.latency);
    }
}

TEST (Lv2Audio, LevellingChangesTheSignal)
{
    // The reference for the dry-path test: with these settings the output is not the delayed input.
    PluginInstance plugin (sampleRateHz, blockSize);
    levelHard (plugin);
    const auto input = noise (static_cast<std::size_t> (sampleRateHz) * 2, 7);
    EXPECT_NE (firstDifferenceFromDelayedInput (input, plugin.process (input, blockSize), latencyAtTheTestRate()), -1);
}

TEST (Lv2Audio, DryPathIsTheInputDelayedByExactlyTheReportedLatency)
{
    // Each leaves only the dry path: "mix" 0 blends none of the levelled signal in; the
    // plug-in's own "Bypass" and the host's bypass (the lv2:enabled port off) return the
    // input through the same delay, as they do in the VST3, so the track stays in time.
    const struct
    {
        const char* name;
        const char* id;
        float value;
    } cases[] = {
        { "mix 0", "mix", 0.0f },
        { "the plug-in's Bypass", "bypassToggleID", 1.0f },
        { "the host's bypass", nullptr, 0.0f },
    };

    for (const auto& c : cases)
    {
        PluginInstance plugin (sampleRateHz, blockSize);
        levelHard (plugin);

        if (c.id != nullptr)
            plugin.setParameter (c.id, c.value);
        else
            plugin.setEnabled (false);

        const auto input = noise (static_cast<std::size_t> (sampleRateHz) * 2, 7);
        const auto output = plugin.process (input, blockSize);

        ASSERT_EQ (plugin.reportedLatency(), static_cast<float> (expectedLatencyFor (sampleRateHz)));
        EXPECT_EQ (firstDifferenceFromDelayedInput (input, output, latencyAtTheTestRate()), -1) << c.name;
    }
}

TEST (Lv2Audio, EveryOutputSampleIsFiniteOnHostileInput)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        const char* name;
        float value;
    } stretches[] = {
        { "NaN", std::numeric_limits<float>::quiet_NaN() },
        { "+inf", inf },
        { "-inf", -inf },
        { "huge", 1e30f },
        { "denormal", 1e-42f },
        { "full scale", 1.0f },
        { "silence", 0.0f },
    };

    for (const bool costly : { false, true })
    {
        PluginInstance plugin (sampleRateHz, blockSize);

        if (costly)
            for (const char* id : { "dualRadioID", "useBPMToggleID", "transEmph", "envelopeLag", "swellStrength" })
                plugin.setParameter (id, id[0] == 'u' ? 0.0f : 1.0f);

        auto input = noise (static_cast<std::size_t> (sampleRateHz) * 4, 11);

        // Half-second stretches of each value, with noise between them.
        for (std::size_t s = 0; s < std::size (stretches); ++s)
            for (auto& channel : input)
                std::fill_n (channel.begin() + static_cast<long> ((s + 1) * 24000), 12000, stretches[s].value);

        const auto output = plugin.process (input, blockSize);

        for (const auto& channel : output)
            for (std::size_t n = 0; n < channel.size(); ++n)
                ASSERT_TRUE (std::isfinite (channel[n])) << "sample " << n << (costly ? " with the costly settings" : "");
    }
}

namespace
{
enum class PositionSent
{
    everyBlock,
    onChanges,
    never
};

/** Noise ridden hard under a transport at 97 BPM that locates halfway to another place in
    the beat; the host tells the plug-in where it is with every block, or only at the start
    and at the locate, as LV2 hosts do, or never. */
std::array<std::vector<float>, 2> renderUnderTransport (PositionSent sent)
{
    constexpr int block = 256;
    constexpr float bpm = 97.0f;
    constexpr std::int64_t locateAt = 96 * block;
    constexpr double locateBy = 5.37; // quarter notes
    PluginInstance plugin (sampleRateHz, block);
    levelHard (plugin);

    const auto input = noise (static_cast<std::size_t> (sampleRateHz) * 2, 11);

    return plugin.process (input, block, [&] (std::int64_t start) {
        const auto beat = static_cast<double> (start) * static_cast<double> (bpm) / (60.0 * sampleRateHz) + (start >= locateAt ? locateBy : 0.0);
        const auto changed = start == 0 || start == locateAt;

        if (sent == PositionSent::everyBlock || (sent == PositionSent::onChanges && changed))
            plugin.sendPosition (start, beat, bpm, 1.0f);
    });
}
} // namespace

/** With "Use BPM" on, the windows follow the beat the host gave last, carried on sample by
    sample between the host's messages. */
TEST (Lv2Audio, APositionSentOnlyOnChangesIsCarriedOnAsIfSentEveryBlock)
{
    const auto everyBlock = renderUnderTransport (PositionSent::everyBlock);
    EXPECT_EQ (renderUnderTransport (PositionSent::onChanges), everyBlock);
    EXPECT_NE (renderUnderTransport (PositionSent::never), everyBlock); // the beat matters here
}
