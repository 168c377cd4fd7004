#include "plugin/HostPositionCarrier.h"

#include "tests/support/ProcessorTestSupport.h"
#include "tests/support/RiderMaterial.h"

#include <gtest/gtest.h>

#include <cmath>
#include <span>

namespace
{
using tidewell::HostPosition;
using tidewell::HostPositionCarrier;

constexpr double perSample = 0.001;

HostPosition at (double quarterNotes, bool playing = true) { return { true, quarterNotes, playing ? perSample : 0.0 }; }
} // namespace

TEST (HostPositionCarrier, CarriesTheLastPositionOnAndTakesANewOneAtOnce)
{
    const struct
    {
        std::optional<HostPosition> given;
        int blockSamples;
        bool hasPosition;
        double expected;
    } blocks[] = {
        { std::nullopt, 100, false, 0.0 }, // nothing given yet: no position
        { at (4.0), 100, true, 4.0 },
        { std::nullopt, 50, true, 4.1 }, // moved on by the 100 samples of the block before
        { std::nullopt, 10, true, 4.15 },
        { at (16.0), 100, true, 16.0 }, // a locate
        { std::nullopt, 100, true, 16.1 },
        { at (16.2, false), 100, true, 16.2 }, // stopped: it stands
        { std::nullopt, 100, true, 16.2 },
        { at (16.2), 100, true, 16.2 }, // playing again
        { std::nullopt, 100, true, 16.3 },
        { HostPosition {}, 100, false, 0.0 }, // the host says it has no position
        { std::nullopt, 100, false, 0.0 },
    };

    HostPositionCarrier carrier;

    for (const auto& block : blocks)
    {
        const auto position = carrier.startBlock (block.given, block.blockSamples);
        const auto index = &block - blocks;
        ASSERT_EQ (position.hasQuarterNotes, block.hasPosition) << "block " << index;

        if (block.hasPosition)
        {
            EXPECT_NEAR (position.quarterNotes, block.expected, 1.0e-12) << "block " << index;
        }
    }
}

TEST (HostPositionCarrier, CarriesThePlayingTimelineOnAndNotATimeThatStandsStill)
{
    const auto playingAt = [] (std::int64_t samples) { return HostPosition { false, 0.0, 0.0, true, samples }; };
    const struct
    {
        std::optional<HostPosition> given;
        int blockSamples;
        bool hasTimeline;
        std::int64_t expected;
    } blocks[] = {
        { playingAt (1000), 100, true, 1000 },
        { std::nullopt, 50, true, 1100 }, // carried on by the block before
        { playingAt (-300), 100, true, -300 }, // a locate, to before the start
        { playingAt (-200), 100, true, -200 },
        { playingAt (0), 100, true, 0 },
        { playingAt (0), 100, true, 100 }, // standing still while playing names no place: carried on
        { playingAt (0), 60, true, 200 },
        { std::nullopt, 40, true, 260 },
        { playingAt (300), 100, true, 300 },
        { HostPosition {}, 100, false, 0 }, // stopped: no place on the timeline
        { std::nullopt, 100, false, 0 },
        { playingAt (300), 100, true, 300 }, // playing again, from where it stopped
    };

    HostPositionCarrier carrier;

    for (const auto& block : blocks)
    {
        const auto position = carrier.startBlock (block.given, block.blockSamples);
        const auto index = &block - blocks;
        ASSERT_EQ (position.hasTimeline, block.hasTimeline) << "block " << index;

        if (block.hasTimeline)
        {
            EXPECT_EQ (position.timelineSamples, block.expected) << "block " << index;
        }
    }
}

namespace
{
/** A host transport that plays steadily but tells the plug-in only at the start and after a
    locate, as LV2 hosts do; or with every block. */
struct OnChangeTransport final : public juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! everyBlock && ! changed)
            return {};

        PositionInfo info;
        info.setPpqPosition (static_cast<double> (samples) * bpm / (60.0 * sampleRate) + locateOffset);
        info.setBpm (bpm);
        info.setIsPlaying (true);
        return info;
    }

    double bpm = 97.0;
    double sampleRate = 48000.0;
    bool everyBlock = false;
    bool changed = true;
    juce::int64 samples = 0;
    double locateOffset = 0.0;
};

juce::AudioBuffer<float> renderWithTransport (bool everyBlock, double sampleRate, int blockLength)
{
    using namespace tidewell::test;
    TidewellAudioProcessor processor;
    prepare (processor, sampleRate, blockLength);

    for (const auto& [id, value] : ridingHard)
        setParameter (processor, id, value);

    OnChangeTransport transport;
    transport.everyBlock = everyBlock;
    transport.sampleRate = sampleRate;
    processor.setPlayHead (&transport);

    auto signal = burstsWithLevelJumps (sampleRate, 2.0);
    const auto locateAt = signal.getNumSamples() / 2 / blockLength * blockLength;
    juce::MidiBuffer midi;

    for (int start = 0; start < signal.getNumSamples(); start += blockLength)
    {
        const auto length = std::min (blockLength, signal.getNumSamples() - start);
        transport.changed = start == 0 || start == locateAt;

        if (start == locateAt)
            transport.locateOffset = 5.37; // a jump to another place in the beat

        juce::AudioBuffer<float> block (signal.getArrayOfWritePointers(), 2, start, length);
        processor.processBlock (block, midi);
        transport.samples += length;
    }

    return signal;
}
} // namespace

/** The beat the rider follows is the same whether the host sends its position with every
    block or only when it changes. */
TEST (HostPositionCarrier, APositionSentOnlyOnChangesSoundsLikeOneSentEveryBlock)
{
    for (const auto sampleRate : { 44100.0, 48000.0 })
    {
        const auto everyBlock = renderWithTransport (true, sampleRate, 256);
        const auto onChanges = renderWithTransport (false, sampleRate, 256);

        for (int i = 0; i < everyBlock.getNumSamples(); ++i)
            for (int ch = 0; ch < 2; ++ch)
                ASSERT_EQ (onChanges.getSample (ch, i), everyBlock.getSample (ch, i)) << sampleRate << " Hz, sample " << i;
    }
}

namespace
{
using tidewell::HostReading;

constexpr double tempo = 120.0 / (60.0 * 48000.0); // quarter notes a sample at 120 BPM

/** A reading as the processor takes it from the host: a place on the timeline only while the
    transport plays, the time named either way. */
HostReading named (std::int64_t time, bool playing, std::optional<double> quarterNotes, std::optional<std::int64_t> timelineTaken = std::nullopt)
{
    HostReading reading;
    reading.namedTime = time;
    reading.tempoQuarterNotesPerSample = tempo;
    reading.position.hasQuarterNotes = quarterNotes.has_value();
    reading.position.quarterNotes = quarterNotes.value_or (0.0);
    reading.position.quarterNotesPerSample = playing ? tempo : 0.0;
    reading.position.hasTimeline = playing;
    reading.position.timelineSamples = timelineTaken.value_or (time);
    return reading;
}

struct ReadBlock
{
    std::optional<HostReading> given;
    int blockSamples;
    bool hasTimeline;
    std::int64_t timeline;
    double quarterNotes;
};

void expectCarried (std::span<const ReadBlock> blocks, const char* host)
{
    HostPositionCarrier carrier;

    for (const auto& block : blocks)
    {
        const auto position = carrier.startBlock (block.given, block.blockSamples);
        const auto index = &block - blocks.data();
        ASSERT_EQ (position.hasTimeline, block.hasTimeline) << host << ", block " << index;

        if (block.hasTimeline)
        {
            EXPECT_EQ (position.timelineSamples, block.timeline) << host << ", block " << index;
            EXPECT_NEAR (position.quarterNotes, block.quarterNotes, 1.0e-12) << host << ", block " << index;
            EXPECT_EQ (position.quarterNotesPerSample, tempo) << host << ", block " << index;
        }
    }
}
} // namespace

/** Ardour 7.3's LV2 latency pre-roll before a bounce from the start, at buffer 64, as it
    sends it: time:frame runs with the samples while time:speed is 0, and the beat is 0. */
TEST (HostPositionCarrier, AStoppedTransportWhoseTimeRunsWithTheSamplesPlaysTheTimeline)
{
    const ReadBlock blocks[] = {
        { named (0, false, 0.0), 64, false, 0, 0.0 }, // stopped at the start: it stands
        { named (0, false, 0.0), 64, false, 0, 0.0 },
        { std::nullopt, 64, false, 0, 0.0 },
        { named (-1024, false, 0.0), 40, false, 0, 0.0 }, // the pre-roll's first part: a jump, not yet a run
        { named (-984, false, 0.0), 24, true, -984, -984 * tempo }, // on by the 40 samples: the timeline runs
        { named (-960, false, 0.0), 64, true, -960, -960 * tempo },
        { std::nullopt, 64, true, -896, -896 * tempo },
        { named (-832, false, 0.0), 64, true, -832, -832 * tempo },
        { named (-768, false, 0.0), 768, true, -768, -768 * tempo },
        { named (0, true, 0.0), 64, true, 0, 0.0 }, // rolling
        { std::nullopt, 64, true, 64, 64 * tempo },
        { named (128, false, 5.0), 64, true, 128, 5.0 }, // stopped where it got to: one block reads as run on
        { named (128, false, 5.0), 64, false, 0, 0.0 }, // from there it stands: no timeline
        { named (128, false, 5.0), 64, false, 0, 0.0 },
    };

    expectCarried (blocks, "LV2");
}

/** Ardour 7.3's VST3 pre-roll at buffer 64 through the framework's wrapper: playing, the time
    given as 0 until the timeline's start, the beat in ticks of 1/1920 quarter note. The first
    block's time comes from its beat; from there the time and the beat are carried on, not
    taken again from a rounded beat each block, up to the timeline's start. */
TEST (HostPositionCarrier, APlayingTimeThatStandsAtZeroCarriesTheFirstPositionOnBeatAndAll)
{
    const auto first = -82.0 / 1920.0; // -1024 samples, in Ardour's ticks
    const auto firstTime = std::llround (first / tempo);
    const ReadBlock blocks[] = {
        { named (0, false, 0.0), 64, false, 0, 0.0 },
        { named (0, true, first, firstTime), 40, true, firstTime, first },
        { named (0, true, -79.0 / 1920.0, std::llround (-79.0 / 1920.0 / tempo)), 24, true, firstTime + 40, first + 40 * tempo },
        { named (0, true, -77.0 / 1920.0, std::llround (-77.0 / 1920.0 / tempo)), 64, true, firstTime + 64, first + 64 * tempo },
        { std::nullopt, 64, true, firstTime + 128, first + 128 * tempo },
        { named (0, true, -3.0 / 1920.0, std::llround (-3.0 / 1920.0 / tempo)), 64, true, firstTime + 192, first + 192 * tempo },
        { named (0, true, 0.0), 64, true, 0, 0.0 }, // 0 at the beat's start: the timeline's start itself
        { named (64, true, 5.0 / 1920.0), 64, true, 64, 5.0 / 1920.0 }, // a time again: the host's place
        { named (128, true, 10.0 / 1920.0), 64, true, 128, 10.0 / 1920.0 },
    };

    expectCarried (blocks, "VST3");
}

/** Ardour 7.3's VST3 pre-roll at buffer 64 with the time as it names it, before the timeline's
    start, and the beat in ticks of 1/1920 quarter note, rounded down: before the start the
    beat is the time at the tempo, exactly; a beat there that is no rounding of that (a count
    in from elsewhere) is the host's; from the start on, the host's beat as it gives it. */
TEST (HostPositionCarrier, APlayingBeatBeforeTheStartWithinATickOfTheTimeAtTheTempoIsTheTimeAtTheTempo)
{
    const auto inTicks = [] (std::int64_t time) { return std::floor (static_cast<double> (time) * tempo * 1920.0) / 1920.0; };
    const ReadBlock ardour[] = {
        { named (0, false, 0.0), 64, false, 0, 0.0 },
        { named (-1024, true, inTicks (-1024)), 40, true, -1024, -1024 * tempo },
        { named (-984, true, inTicks (-984)), 24, true, -984, -984 * tempo },
        { named (-960, true, inTicks (-960)), 64, true, -960, -960 * tempo },
        { std::nullopt, 64, true, -896, -896 * tempo },
        { named (-64, true, inTicks (-64)), 64, true, -64, -64 * tempo },
        { named (0, true, 0.0), 64, true, 0, 0.0 },
        { named (64, true, inTicks (64)), 64, true, 64, inTicks (64) },
    };
    const ReadBlock countIn[] = {
        { named (-1024, true, -1.0), 64, true, -1024, -1.0 },
        { named (-960, true, -1.0 + 64 * tempo), 64, true, -960, -1.0 + 64 * tempo },
    };

    expectCarried (ardour, "Ardour");
    expectCarried (countIn, "count-in");
}
