// A bounce from the start in a host that compensates latency (Ardour 7.3): before the
// timeline's start the host names the time of the plug-in's output, before 0, while the
// music already comes in, and gives the beat rounded to its ticks. Through the VST3
// interfaces the plug-in must hear that time as the host named it, and the music must sound
// as it does when the host tells the exact time all along.
#include "LoadedBundle.h"
#include "tests/support/ArdourPreRoll.h"
#include "tests/support/RiderMaterial.h"

#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr double bpm = 120.0;
constexpr double quarterNotesPerSample = bpm / (60.0 * sampleRate);
constexpr int largestHostBlock = 2048;
constexpr double ticksPerQuarterNote = 1920.0; // Ardour's beat resolution

/** A transport at one tempo from the timeline's start, playing or stopped; the beat exact, or
    rounded down to whole ticks as Ardour gives it to a VST3. */
struct TempoTransport final : public juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        const auto beat = static_cast<double> (outputTime) * quarterNotesPerSample;
        PositionInfo info;
        info.setTimeInSamples (outputTime);
        info.setPpqPosition (inTicks ? std::floor (beat * ticksPerQuarterNote) / ticksPerQuarterNote : beat);
        info.setBpm (bpm);
        info.setTimeSignature (TimeSignature { 4, 4 });
        info.setIsPlaying (playing);
        return info;
    }

    juce::int64 outputTime = 0;
    bool playing = false;
    bool inTicks = false;
};

/** One block as the host runs it: the time it names (the output's), its length, and whether
    the transport plays. */
struct HostBlock
{
    juce::int64 outputTime;
    int samples;
    bool playing;
};

/** How a host runs the same music from the timeline's start. */
struct HostRun
{
    const char* name;
    int buffer;
    bool ardour; // Ardour's export (below), or a host that tells the exact time in plain buffers
    int stoppedSamples = 0;
};

/** Ardour's export from the start: the transport stopped at 0 for a while, then a pre-roll of
    the latency rounded up to whole buffers, whose buffer is split where the input's time
    reaches the timeline's start (the output's time -latency), then the timeline from its
    start, the beat in ticks. The other host's time runs from -latency in plain buffers. */
std::vector<HostBlock> hostBlocks (const HostRun& run, int latency, int musicSamples)
{
    std::vector<HostBlock> blocks;

    for (int done = 0; done < run.stoppedSamples; done += run.buffer)
        blocks.push_back ({ 0, std::min (run.buffer, run.stoppedSamples - done), false });

    const auto preRoll = run.ardour ? tidewell::test::ardourPreRollSamples (latency, run.buffer) : latency;

    for (juce::int64 time = -preRoll; time < musicSamples;)
    {
        const auto next = run.ardour && time < -latency ? std::min<juce::int64> (time + run.buffer, -latency) : time + run.buffer;
        blocks.push_back ({ time, static_cast<int> (std::min<juce::int64> (next, musicSamples) - time), true });
        time = next;
    }

    return blocks;
}

/** The output heard from the timeline's start on, both channels one after the other; the
    music comes in at the input's time 0. */
std::vector<float> render (const HostRun& run, std::span<const std::pair<const char*, float>> settings, const juce::AudioBuffer<float>& music)
{
    auto plugin = tidewell::hosttest::loadBundle (sampleRate, largestHostBlock);

    if (plugin == nullptr)
        return {};

    for (const auto& [name, value] : settings)
        for (auto* parameter : plugin->getParameters())
            if (parameter->getName (100) == name)
                parameter->setValueNotifyingHost (value);

    plugin->prepareToPlay (sampleRate, largestHostBlock);
    TempoTransport transport;
    transport.inTicks = run.ardour;
    plugin->setPlayHead (&transport);

    const auto latency = plugin->getLatencySamples();
    juce::AudioBuffer<float> buffer (2, largestHostBlock);
    juce::MidiBuffer midi;
    std::vector<float> channels[2];

    for (const auto& block : hostBlocks (run, latency, music.getNumSamples()))
    {
        juce::AudioBuffer<float> hostBlock (buffer.getArrayOfWritePointers(), 2, block.samples);
        hostBlock.clear();
        transport.outputTime = block.outputTime;
        transport.playing = block.playing;

        for (int i = 0; block.playing && i < block.samples; ++i)
            if (const auto input = block.outputTime + latency + i; input >= 0 && input < music.getNumSamples())
                for (int ch = 0; ch < 2; ++ch)
                    hostBlock.setSample (ch, i, music.getSample (ch, static_cast<int> (input)));

        plugin->processBlock (hostBlock, midi);

        for (int i = 0; block.playing && i < block.samples; ++i)
            if (block.outputTime + i >= 0)
                for (int ch = 0; ch < 2; ++ch)
                    channels[ch].push_back (hostBlock.getSample (ch, i));
    }

    plugin->releaseResources();
    channels[0].insert (channels[0].end(), channels[1].begin(), channels[1].end());
    return channels[0];
}

/** The first index at which the two differ, or -1. */
long firstDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    for (std::size_t i = 0; i < std::min (a.size(), b.size()); ++i)
        if (a[i] != b[i])
            return static_cast<long> (i);

    return a.size() == b.size() ? -1 : static_cast<long> (std::min (a.size(), b.size()));
}
} // namespace

/** Ardour 7.3's VST3 export from the start, at its smallest and largest buffers, after a
    stopped transport or none: the same samples as a host that names the exact time and beat
    all along, with the beat windows and without. */
TEST (HostVst3PreRoll, ABounceFromTheStartSoundsAsWhenTheHostTellsTheExactTime)
{
    const std::pair<const char*, float> settingsWithTheBeat[] = { { "Target", 0.9f }, { "Threshold", 0.0f }, { "Max Gain Boost", 1.0f }, { "Use BPM", 1.0f } };
    const std::pair<const char*, float> settingsWithoutTheBeat[] = { { "Target", 0.9f }, { "Threshold", 0.0f }, { "Max Gain Boost", 1.0f }, { "Use BPM", 0.0f } };
    const std::span<const std::pair<const char*, float>> settingsTable[] = { settingsWithTheBeat, settingsWithoutTheBeat };
    const HostRun runs[] = {
        { "Ardour, buffer 64", 64, true },
        { "Ardour, buffer 2048", 2048, true },
        { "Ardour, buffer 2048, after 2088 samples stopped", 2048, true, 2088 },
        { "Ardour, buffer 64, after 2088 samples stopped", 64, true, 2088 },
    };
    const auto music = tidewell::test::burstsWithLevelJumps (sampleRate, 1.5);

    for (const auto settings : settingsTable)
    {
        const auto useBpm = settings.back().second > 0.5f;
        const auto exact = render ({ "exact time", 512, false }, settings, music);
        ASSERT_EQ (exact.size(), 2 * static_cast<std::size_t> (music.getNumSamples()));

        for (const auto& run : runs)
            EXPECT_EQ (firstDifference (render (run, settings, music), exact), -1) << run.name << (useBpm ? ", Use BPM on" : ", Use BPM off");
    }
}
