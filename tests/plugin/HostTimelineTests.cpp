// The engine's blocks follow the host's timeline: what the host ran through the plug-in
// before (a stopped transport, a pre-roll) leaves no mark on the music, and a locate or a
// loop moves the grid the same way however the host slices its audio.
#include "tests/support/ArdourPreRoll.h"
#include "tests/support/ProcessorTestSupport.h"
#include "tests/support/RiderMaterial.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <span>
#include <string>

namespace
{
using namespace tidewell::test;

constexpr double bpm = 120.0;

/** A stretch of the host's stream: where its first sample lies on the timeline (the input's
    time), whether the transport plays, and what comes in (silence when null). */
struct Stretch
{
    juce::int64 timelineStart;
    int samples;
    bool playing;
    const juce::AudioBuffer<float>* audio;
    bool ownBlocks = false; // the host starts a new block here even if it plays on
};

/** The transport as Ardour gives it: each block's place is the time of the plug-in's output,
    the input's time less the latency the host compensates; with every block, as VST3 hosts
    do, or only when it changes, as LV2 hosts do. */
struct CompensatingTransport final : public juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (onChangesOnly && ! changed)
            return {};

        PositionInfo info;
        info.setTimeInSamples (clampsTimeBeforeStart ? std::max<juce::int64> (0, outputTime) : outputTime);
        info.setPpqPosition (reportsPlaying() ? static_cast<double> (outputTime) * bpm / (60.0 * sampleRate) : 0.0);
        info.setBpm (bpm);
        info.setIsPlaying (reportsPlaying());
        return info;
    }

    /** Ardour's LV2 latency pre-roll: the time runs, but the speed is 0 and the beat too. */
    bool reportsPlaying() const noexcept { return playing && ! (stoppedInPreRoll && outputTime < 0); }

    double sampleRate = 48000.0;
    bool onChangesOnly = false;
    bool clampsTimeBeforeStart = false; // as the framework's VST3 wrapper passes it on
    bool stoppedInPreRoll = false;
    bool changed = true;
    bool playing = false;
    juce::int64 outputTime = 0;
};

struct HostSetup
{
    double sampleRate;
    std::span<const std::pair<const char*, float>> settings;
    int blockLength;
    bool onChangesOnly;
    bool clampsTimeBeforeStart = false;
    bool stoppedInPreRoll = false;
};

/** Runs the stretches one after the other; the host starts a new block wherever the
    transport moves, starts or stops, as hosts do, and nowhere else. Returns the whole output
    stream. */
juce::AudioBuffer<float> renderStretches (const HostSetup& setup, std::span<const Stretch> stretches, int& latency)
{
    TidewellAudioProcessor processor;
    prepare (processor, setup.sampleRate, setup.blockLength);

    for (const auto& [id, value] : setup.settings)
        setParameter (processor, id, value);

    latency = processor.getLatencySamples();
    CompensatingTransport transport;
    transport.sampleRate = setup.sampleRate;
    transport.onChangesOnly = setup.onChangesOnly;
    transport.clampsTimeBeforeStart = setup.clampsTimeBeforeStart;
    transport.stoppedInPreRoll = setup.stoppedInPreRoll;
    processor.setPlayHead (&transport);

    int total = 0;

    for (const auto& stretch : stretches)
        total += stretch.samples;

    juce::AudioBuffer<float> stream (2, total);
    stream.clear();
    std::vector<Stretch> moves; // the stretches, those that play on from the one before joined to it
    int streamStart = 0;

    for (const auto& stretch : stretches)
    {
        if (stretch.audio != nullptr)
            for (int ch = 0; ch < 2; ++ch)
                stream.copyFrom (ch, streamStart, *stretch.audio, ch, 0, stretch.samples);

        streamStart += stretch.samples;

        if (! moves.empty() && ! stretch.ownBlocks && moves.back().playing && stretch.playing && moves.back().timelineStart + moves.back().samples == stretch.timelineStart)
            moves.back().samples += stretch.samples;
        else if (stretch.samples > 0)
            moves.push_back (stretch);
    }

    juce::MidiBuffer midi;
    std::optional<juce::int64> continuesAt;
    bool wasPlaying = false;
    bool wasReportedPlaying = false;
    streamStart = 0;

    for (const auto& stretch : moves)
    {
        for (int done = 0; done < stretch.samples;)
        {
            const auto length = std::min (setup.blockLength, stretch.samples - done);
            const auto timeline = stretch.timelineStart + (stretch.playing ? done : 0);
            transport.outputTime = timeline - latency;
            transport.playing = stretch.playing;
            // A time that moves while the transport is said to stand is sent with every block.
            transport.changed = ! continuesAt || *continuesAt != timeline || wasPlaying != stretch.playing || wasReportedPlaying != transport.reportsPlaying()
                || (stretch.playing && ! transport.reportsPlaying());

            juce::AudioBuffer<float> block (stream.getArrayOfWritePointers(), 2, streamStart + done, length);
            processor.processBlock (block, midi);
            done += length;
            continuesAt = stretch.playing ? timeline + length : timeline;
            wasPlaying = stretch.playing;
            wasReportedPlaying = transport.reportsPlaying();
        }

        streamStart += stretch.samples;
    }

    return stream;
}

/** The output for the first `samples` of the stretch at streamStart, `latency` later. */
std::vector<float> outputOf (const juce::AudioBuffer<float>& stream, int streamStart, int latency, int samples)
{
    std::vector<float> both;

    for (int ch = 0; ch < 2; ++ch)
    {
        const auto* from = stream.getReadPointer (ch, streamStart + latency);
        both.insert (both.end(), from, from + samples);
    }

    return both;
}

/** Music with level jumps heard alone on a timeline that starts with it: what the same
    stretch must sound like after any history. */
struct AloneOnTheTimeline
{
    juce::AudioBuffer<float> music;
    int compared = 0; // samples compared: the end, where engine blocks are still under way, is left out
    int latency = 0;
    std::vector<float> output;
};

AloneOnTheTimeline musicAloneOnTheTimeline (const HostSetup& setup)
{
    AloneOnTheTimeline alone;
    alone.music = burstsWithLevelJumps (setup.sampleRate, 1.5);
    alone.compared = alone.music.getNumSamples() - 2 * static_cast<int> (setup.sampleRate * 0.05);
    const Stretch stretch[] = { { 0, alone.music.getNumSamples(), true, &alone.music } };
    const auto stream = renderStretches (setup, stretch, alone.latency);
    alone.output = outputOf (stream, 0, alone.latency, alone.compared);
    return alone;
}

/** The first index at which the two differ, or -1. */
long firstDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    for (size_t i = 0; i < std::min (a.size(), b.size()); ++i)
        if (a[i] != b[i])
            return static_cast<long> (i);

    return a.size() == b.size() ? -1 : static_cast<long> (std::min (a.size(), b.size()));
}
} // namespace

TEST (HostTimeline, TheSameStretchOfTheTimelineSoundsTheSameAfterAnyHistory)
{
    const HostSetup setups[] = {
        { 48000.0, ridingHard, 1024, false }, // on the beat
        { 48000.0, costliest, 1024, false }, // windows by length, transients
        { 44100.0, ridingHard, 1024, false },
        { 96000.0, costliest, 1024, false },
    };
    constexpr int histories[] = { 0, 1, 100, 511, 513, 2088 };
    constexpr int hostBlocks[] = { 64, 333, 1024 };

    for (const auto& setup : setups)
    {
        const auto alone = musicAloneOnTheTimeline (setup);
        const auto& music = alone.music;
        const auto compared = alone.compared;
        const auto& reference = alone.output;
        int latency = alone.latency;

        for (const auto blockLength : hostBlocks)
        {
            for (const auto onChangesOnly : { false, true })
            {
                for (const auto history : histories)
                {
                    for (const auto playing : { false, true })
                    {
                        // Stopped where the music starts, or playing up to it through silence.
                        const Stretch stretches[] = { { playing ? -history : 0, history, playing, nullptr },
                                                      { 0, music.getNumSamples(), true, &music } };
                        auto host = setup;
                        host.blockLength = blockLength;
                        host.onChangesOnly = onChangesOnly;
                        const auto stream = renderStretches (host, stretches, latency);
                        const auto output = outputOf (stream, history, latency, compared);

                        EXPECT_EQ (firstDifference (output, reference), -1)
                            << setup.sampleRate << " Hz, setting " << (&setup - setups) << ", host blocks " << blockLength
                            << (onChangesOnly ? " (position on changes)" : "") << ", " << history << " samples "
                            << (playing ? "playing" : "stopped") << " before";
                    }
                }
            }
        }
    }
}

TEST (HostTimeline, ALocateOrALoopMovesTheGridAlikeAtEveryHostBlockLength)
{
    struct Jump
    {
        const char* name;
        juce::int64 to; // where the timeline continues after the first second
    };
    const Jump jumps[] = { { "loop back", 10000 }, { "locate ahead", 123457 }, { "to the grid", 2 * 48000 } };
    constexpr int hostBlocks[] = { 64, 300, 1200, 4800 };

    for (const auto sampleRate : { 44100.0, 48000.0 })
    {
        const auto music = burstsWithLevelJumps (sampleRate, 2.0);
        const auto firstPart = static_cast<int> (sampleRate); // a multiple of every host block
        juce::AudioBuffer<float> secondPart (2, music.getNumSamples() - firstPart);

        for (int ch = 0; ch < 2; ++ch)
            secondPart.copyFrom (ch, 0, music, ch, firstPart, secondPart.getNumSamples());

        for (const auto& jump : jumps)
        {
            std::vector<float> first;

            for (const auto blockLength : hostBlocks)
            {
                const Stretch stretches[] = { { 0, firstPart, true, &music }, { jump.to, secondPart.getNumSamples(), true, &secondPart } };
                int latency = 0;
                const auto stream = renderStretches ({ sampleRate, ridingHard, blockLength, blockLength % 600 == 0 }, stretches, latency);
                const auto output = outputOf (stream, 0, latency, music.getNumSamples() - latency);

                EXPECT_EQ (latency, tidewell::LevelingEngine::latencySamplesFor (sampleRate));

                if (first.empty())
                    first = output;
                else
                    EXPECT_EQ (firstDifference (output, first), -1) << sampleRate << " Hz, " << jump.name << ", host blocks " << blockLength;
            }
        }
    }
}

TEST (HostTimeline, BypassedTheInputLeavesAtTheReportedLatencyAcrossLocates)
{
    const std::pair<const char*, float> bypassed[] = { { tidewell::ParamIDs::bypassToggle, 1.0f } };

    for (const auto sampleRate : { 44100.0, 48000.0, 96000.0 })
    {
        const auto music = burstsWithLevelJumps (sampleRate, 1.0);
        const auto part = music.getNumSamples() / 4;
        juce::AudioBuffer<float> parts[4];

        for (int p = 0; p < 4; ++p)
        {
            parts[p].setSize (2, part);

            for (int ch = 0; ch < 2; ++ch)
                parts[p].copyFrom (ch, 0, music, ch, p * part, part);
        }

        // Playing, a loop back, stopped, then playing from elsewhere.
        const Stretch stretches[] = { { 0, part, true, &parts[0] },
                                      { 777, part, true, &parts[1] },
                                      { 5000, part, false, &parts[2] },
                                      { 91234, part, true, &parts[3] } };
        int latency = 0;
        const auto stream = renderStretches ({ sampleRate, bypassed, 256, false }, stretches, latency);

        EXPECT_EQ (latency, tidewell::LevelingEngine::latencySamplesFor (sampleRate));

        for (int ch = 0; ch < 2; ++ch)
            for (int i = latency; i < 4 * part; ++i)
                ASSERT_EQ (stream.getSample (ch, i), music.getSample (ch, i - latency)) << sampleRate << " Hz, channel " << ch << ", sample " << i;
    }
}

/** The framework's VST3 wrapper gives the plug-in every time before the timeline's start as
    0, which is where a host that compensates latency places the first blocks of a bounce
    from the start; the beat still tells the time, and the bounce sounds as with the time. */
TEST (HostTimeline, ATimeBeforeTheStartGivenAsZeroIsTakenFromTheBeat)
{
    const auto music = burstsWithLevelJumps (48000.0, 1.0);
    const Stretch stretches[] = { { -3000, 3000, true, nullptr }, { 0, music.getNumSamples(), true, &music } };

    for (const auto blockLength : { 64, 500, 2048 })
    {
        int latency = 0;
        const auto told = renderStretches ({ 48000.0, ridingHard, blockLength, false, false }, stretches, latency);
        const auto clamped = renderStretches ({ 48000.0, ridingHard, blockLength, false, true }, stretches, latency);
        const auto compared = music.getNumSamples() - latency;
        EXPECT_EQ (firstDifference (outputOf (clamped, 3000, latency, compared), outputOf (told, 3000, latency, compared)), -1) << "host blocks " << blockLength;
    }
}

/** Ardour 7.3's LV2 bounce from the start: the latency pre-roll runs the timeline with
    time:speed 0 (and the beat 0), the music from disk comes in while it does, and the
    transport rolls once the output reaches the timeline's start. After any stopped history,
    at any host block length, the music sounds as when the host tells the time all along. */
TEST (HostTimeline, ALatencyPreRollThatCallsTheTransportStoppedSoundsAsOneThatPlays)
{
    const HostSetup setups[] = {
        { 48000.0, ridingHard, 512, false }, // on the beat
        { 48000.0, costliest, 512, false },
    };
    constexpr int histories[] = { 0, 100, 2088 };
    constexpr int hostBlocks[] = { 64, 256, 1024, 2048 };

    for (const auto& setup : setups)
    {
        const auto alone = musicAloneOnTheTimeline (setup);
        const auto& music = alone.music;
        const auto compared = alone.compared;
        const auto& reference = alone.output;
        int latency = alone.latency;

        for (const auto blockLength : hostBlocks)
        {
            for (const auto onChangesOnly : { false, true })
            {
                for (const auto history : histories)
                {
                    // Stopped at the start, then Ardour's pre-roll, whose first part, before the
                    // music, is a block of its own.
                    const auto preRoll = ardourPreRollSamples (latency, blockLength);
                    const Stretch stretches[] = { { 0, history, false, nullptr },
                                                  { latency - preRoll, preRoll - latency, true, nullptr },
                                                  { 0, music.getNumSamples(), true, &music, true } };
                    auto host = setup;
                    host.blockLength = blockLength;
                    host.onChangesOnly = onChangesOnly;
                    host.stoppedInPreRoll = true;
                    const auto stream = renderStretches (host, stretches, latency);
                    const auto output = outputOf (stream, history + preRoll - latency, latency, compared);

                    EXPECT_EQ (firstDifference (output, reference), -1)
                        << "setting " << (&setup - setups) << ", host blocks " << blockLength << (onChangesOnly ? " (position on changes)" : "")
                        << ", " << history << " samples stopped before";
                }
            }
        }
    }
}

/** Ardour's second export in a session: the first bounce from the start, the transport stopped
    for a while (silence runs through the plug-in), then the same pre-roll and bounce again.
    Once the sound of the first has died away, the second sounds as the first, sample for
    sample, however the host slices and tells its time. */
TEST (HostTimeline, ASecondBounceAfterSilenceSoundsAsTheFirst)
{
    const HostSetup setups[] = {
        { 48000.0, ridingHard, 512, false }, // on the beat
        { 48000.0, costliest, 512, false }, // windows by length, transients, the longest lag
        { 44100.0, ridingHard, 512, false },
        { 44100.0, costliest, 512, false }, // restarts kept to their 48 kHz instants
    };
    constexpr int hostBlocks[] = { 64, 1024 };

    for (const auto& setup : setups)
    {
        const auto alone = musicAloneOnTheTimeline (setup);
        const auto& music = alone.music;
        const auto samples = music.getNumSamples();
        int latency = alone.latency;

        for (const auto blockLength : hostBlocks)
        {
            for (const auto onChangesOnly : { false, true })
            {
                for (const auto stoppedInPreRoll : { false, true })
                {
                    for (const auto pause : { 2 * latency, static_cast<int> (setup.sampleRate) })
                    {
                        const auto preRoll = ardourPreRollSamples (latency, blockLength);
                        const Stretch stretches[] = { { latency - preRoll, preRoll - latency, true, nullptr },
                                                      { 0, samples, true, &music, true },
                                                      { samples, pause, false, nullptr },
                                                      { latency - preRoll, preRoll - latency, true, nullptr },
                                                      { 0, samples, true, &music, true } };
                        auto host = setup;
                        host.blockLength = blockLength;
                        host.onChangesOnly = onChangesOnly;
                        host.stoppedInPreRoll = stoppedInPreRoll;
                        const auto stream = renderStretches (host, stretches, latency);
                        const auto second = (preRoll - latency) * 2 + samples + pause;

                        EXPECT_EQ (firstDifference (outputOf (stream, second, latency, alone.compared), alone.output), -1)
                            << setup.sampleRate << " Hz, setting " << (&setup - setups) << ", host blocks " << blockLength
                            << (onChangesOnly ? " (position on changes)" : "") << (stoppedInPreRoll ? ", pre-roll called stopped" : "") << ", "
                            << pause << " samples stopped between";
                    }
                }
            }
        }
    }
}

/** A locate while the sound before it is still on its way out: that sound is heard to its end. */
TEST (HostTimeline, ALocateBeforeTheSoundHasDiedAwayLetsItOut)
{
    const auto music = burstsWithLevelJumps (48000.0, 1.0);
    const auto samples = music.getNumSamples();
    int latency = tidewell::LevelingEngine::latencySamplesFor (48000.0);
    const auto pause = latency / 2;
    const Stretch stretches[] = { { 0, samples, true, &music }, { samples, pause, false, nullptr }, { 0, samples, true, &music } };
    const auto stream = renderStretches ({ 48000.0, ridingHard, 64, false }, stretches, latency);

    // The last samples of the first stretch's sound leave after the locate.
    for (int ch = 0; ch < 2; ++ch)
    {
        const auto* tail = stream.getReadPointer (ch, samples + latency - 64);
        EXPECT_TRUE (std::any_of (tail, tail + 64, [] (float x) { return x != 0.0f; })) << "channel " << ch;
    }
}
