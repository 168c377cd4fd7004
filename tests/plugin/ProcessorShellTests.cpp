/*
 * Pins down what a host sees of TidewellAudioProcessor without playing audio: its fixed answers,
 * its single program, the bus layouts it accepts and the latency it reports. Each test builds its
 * own processor, so no state passes between tests. The layout and latency tests run through tables
 * of cases and print the case's name or sample rate when one fails.
 */
#include "plugin/TidewellAudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
using Layout = juce::AudioProcessor::BusesLayout;

Layout makeLayout (const juce::AudioChannelSet& input, const juce::AudioChannelSet& output)
{
    Layout layout;
    layout.inputBuses.add (input);
    layout.outputBuses.add (output);
    return layout;
}
} // namespace

TEST (ProcessorShell, IdentityAndFixedAnswers)
{
    TidewellAudioProcessor processor;

    EXPECT_EQ (processor.getName(), "Tidewell");
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_FALSE (processor.supportsDoublePrecisionProcessing());
    EXPECT_EQ (processor.getBypassParameter(), nullptr);

    // A wrong bus count must end the test here, because getBus() gives null for a bus that does
    // not exist and the lines below dereference its result.
    ASSERT_EQ (processor.getBusCount (true), 1);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getBus (true, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (processor.getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
}

TEST (ProcessorShell, OneProgramThatIgnoresChanges)
{
    TidewellAudioProcessor processor;

    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);

    // With one program the only valid index is 0, so 3 is out of range and must leave the
    // selection alone.
    processor.setCurrentProgram (3);
    processor.changeProgramName (0, "renamed");

    EXPECT_EQ (processor.getCurrentProgram(), 0);
    // The VST3 host-side validator rejects an unnamed program, so program 0 has a name.
    EXPECT_EQ (processor.getProgramName (0), "Default");
    EXPECT_EQ (processor.getProgramName (5), "");
}

TEST (ProcessorShell, AcceptsOnlyStereoInAndStereoOut)
{
    const auto stereo = juce::AudioChannelSet::stereo();
    const auto mono = juce::AudioChannelSet::mono();
    const auto disabled = juce::AudioChannelSet::disabled();
    const auto surround = juce::AudioChannelSet::create5point1();

    const struct
    {
        const char* name;
        Layout layout;
        bool accepted;
    } cases[] = {
        { "stereo to stereo", makeLayout (stereo, stereo), true },
        { "mono to mono", makeLayout (mono, mono), false },
        { "mono to stereo", makeLayout (mono, stereo), false },
        { "stereo to mono", makeLayout (stereo, mono), false },
        { "disabled input", makeLayout (disabled, stereo), false },
        { "disabled output", makeLayout (stereo, disabled), false },
        { "5.1", makeLayout (surround, surround), false },
        { "no buses", Layout(), false },
    };

    TidewellAudioProcessor processor;

    for (const auto& c : cases)
        EXPECT_EQ (processor.checkBusesLayoutSupported (c.layout), c.accepted) << c.name;
}

/** The look-ahead plus one engine block, both the same length of time at every rate. */
TEST (ProcessorShell, LatencyScalesWithTheSampleRate)
{
    TidewellAudioProcessor processor;
    // The 48000 Hz figure is already reported before prepareToPlay has run.
    EXPECT_EQ (processor.getLatencySamples(), 472 + 512);

    // Both terms scale from the 48000 Hz pair, but round differently. At 44100 Hz, 472 * 0.91875 =
    // 433.65 is listed as 433, so the first term is cut off. At 88200 Hz, 512 * 1.8375 = 940.8 is
    // listed as 941, so the second goes to the nearest sample.
    const struct
    {
        double sampleRate;
        int latency;
    } cases[] = { { 22050.0, 216 + 235 }, { 44100.0, 433 + 470 }, { 48000.0, 472 + 512 }, { 88200.0, 867 + 941 }, { 96000.0, 944 + 1024 }, { 192000.0, 1888 + 2048 } };

    for (const auto& c : cases)
    {
        // The same processor is prepared repeatedly, so the latency has to be worked out afresh on
        // each call.
        processor.prepareToPlay (c.sampleRate, 512);
        EXPECT_EQ (processor.getLatencySamples(), c.latency) << c.sampleRate;
    }
}
