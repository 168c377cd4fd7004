// End-to-end runs of tidewell-render through the built VST3 bundle.
#include "SoundFiles.h"
#include "ToolFolderTest.h"
#include "ToolProcess.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <thread>

namespace tidewell::test
{
namespace
{
// Renders one file at a time through the tool and the plug-in, then reads the result back and
// compares it with the input. The input comes mostly from steppedNoise, whose samples are the same
// on every run, so that outputs can be held to exact or tightly bounded values. A test stores it
// with writeInput, hands the returned path to render along with the options, and looks at the exit
// code and the two streams before it opens the output. Failures are told apart by the exit codes
// below, which scripts can depend on.
constexpr int sampleRate = 48000;
constexpr int hostBlock = 512;
// 3661 frames: seven blocks of 512 and 77 over, 36 blocks of 100 and 61 over, or three blocks of
// 1024 and 589 over. The block sizes used below therefore all end on a partial block.
constexpr long long oddLength = 7 * hostBlock + 77; // longer than a block, odd, not a multiple of one
constexpr int usageExit = 2, badInputExit = 3, badOutputExit = 4, badParameterExit = 5, bundleExit = 6, badStateExit = 7;

class RenderTool : public ToolFolderTest
{
protected:
    // Returns the full path, so that a test can write an input and name it to the tool in one
    // step.
    std::string writeInput (const char* name, const Sound& sound) const
    {
        writeSound (path (name), sound);
        return path (name);
    }
};

TEST_F (RenderTool, NeutralSettingsGiveTheInputBackSampleForSample)
{
    // Two ways to switch the processing off, a dry mix and the bypass, over integer and float
    // formats, one and two channels and several block sizes. The 1024 case also sets a tempo,
    // which must not matter when nothing is processed.
    const struct
    {
        const char* name;
        int format, channels, block;
        std::vector<std::string> settings;
    } cases[] = {
        { "mix0.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, hostBlock, { "--set", "mix=0" } },
        { "bypass.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 2, hostBlock, { "--set", "Bypass=on" } },
        { "mix0-block100.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 1, 100, { "--set", "mix=0", "--block", "100" } },
        { "mix0-float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 1024, { "--set", "mix=0", "--block", "1024", "--bpm", "97" } },
    };

    for (const auto& c : cases)
    {
        const auto input = steppedNoise (c.channels, sampleRate, oddLength, c.format);
        // The prefix keeps input and output apart in the same folder, while both keep the
        // extension that fits their format.
        const auto inputPath = writeInput ((std::string ("in-") + c.name).c_str(), input);
        auto arguments = c.settings;
        arguments.insert (arguments.end(), { "-q", inputPath, path (c.name) });

        const auto run = render (arguments);
        ASSERT_EQ (run.exitCode, 0) << c.name << ": " << run.standardError;
        // With -q a successful run prints no summary.
        EXPECT_TRUE (run.standardOutput.empty()) << c.name;

        const auto output = readSound (path (c.name));
        ASSERT_EQ (output.channels, c.channels) << c.name;
        // Padding a short last block, or not making up for a delay in the plug-in, would show as a
        // changed length or as shifted samples.
        ASSERT_EQ (output.frames(), oddLength) << c.name;
        EXPECT_EQ (output.format, input.format) << c.name;
        // Same depth in and out: the samples must come back exactly.
        EXPECT_EQ (output.samples, readSound (inputPath).samples) << c.name;
    }
}

TEST_F (RenderTool, InputGainSetOnTheCommandLineReachesTheAudio)
{
    // A float file keeps the scaled samples unrounded; rounding to 16 bits alone could be off by
    // 1.5e-5, more than the tolerance below. Of the three seconds, the first is skipped: with two
    // interleaved channels, index 96000 is frame 48000.
    const auto input = steppedNoise (2, sampleRate, 3LL * sampleRate + 1, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    const auto inputPath = writeInput ("in.wav", input);

    // "input" at 0.25 is -10 dB of input gain; with "mix" at 0 nothing else changes the signal.
    const auto run = render ({ "--set", "mix=0", "--set", "Input Gain=0.25", "-q", inputPath, path ("out.wav") });
    ASSERT_EQ (run.exitCode, 0) << run.standardError;

    const auto output = readSound (path ("out.wav"));
    ASSERT_EQ (output.frames(), input.frames());
    // The factor for -10 dB, about 0.316.
    const auto gain = std::pow (10.0f, -10.0f / 20.0f);

    // The plug-in takes up a new input gain from its next block on: the first second is left out.
    for (auto i = static_cast<std::size_t> (2 * sampleRate); i < input.samples.size(); ++i)
        ASSERT_NEAR (output.samples[i], input.samples[i] * gain, 1.0e-5f) << i;
}

TEST_F (RenderTool, TheDemoIsMoreEvenAfterTheDemoSettings)
{
    const auto demo = path ("demo.wav");
    // The demo sound is generated afresh with Python, so this test needs the interpreter at that
    // path.
    const auto made = runProcess ({ "/usr/bin/python3", TIDEWELL_DEMO_GENERATOR, demo });
    ASSERT_EQ (made.exitCode, 0) << made.standardError;

    // The macro stands inside the initializer list, so it can supply several arguments at once,
    // separated by commas.
    std::vector<std::string> arguments { TIDEWELL_DEMO_SETTINGS };
    arguments.insert (arguments.end(), { demo, path ("leveled.wav"), "--plot", path ("plot.png") });
    const auto run = render (arguments);
    ASSERT_EQ (run.exitCode, 0) << run.standardError;

    const auto before = levelSpreadDb (readSound (demo));
    const auto after = levelSpreadDb (readSound (path ("leveled.wav")));
    // Guards the comparison that follows: a demo that was already even would leave nothing to
    // level out. The render then has to bring the spread down by more than 1 dB.
    EXPECT_GT (before, 4.0);
    EXPECT_LT (after, before - 1.0) << run.standardOutput;

    // The preset's windows follow the beat: without a tempo from the host they hardly restart.
    const auto untimed = render ({ "--preset", "music", "-q", demo, path ("untimed.wav") });
    ASSERT_EQ (untimed.exitCode, 0) << untimed.standardError;
    // Without a tempo the spread must stay more than 2 dB wider than in the demo render, which
    // shows that the tempo in the demo settings really reaches the plug-in.
    EXPECT_GT (levelSpreadDb (readSound (path ("untimed.wav"))), after + 2.0);

    // The summary reports the same spreads, and the plot is a PNG.
    EXPECT_NE (run.standardOutput.find ("level spread"), std::string::npos);
    // The printed figure must agree with levelSpreadDb to two decimals, so the tool and the
    // reference have to use the same windows and the same threshold.
    EXPECT_NE (run.standardOutput.find (juce::String (before, 2).toStdString()), std::string::npos) << run.standardOutput;
    const auto plot = juce::File (path ("plot.png"));
    juce::MemoryBlock plotBytes;
    ASSERT_TRUE (plot.loadFileAsData (plotBytes));
    // A PNG file starts with the byte 0x89 and then the letters PNG, hence the offset of 1. The
    // size is checked first, so that a short file gives an empty string and not a read past its
    // end.
    EXPECT_EQ (plotBytes.getSize() > 8 ? std::string (static_cast<const char*> (plotBytes.getData()) + 1, 3) : "", "PNG");
}

TEST_F (RenderTool, SavedStateLoadsBackWithEveryValue)
{
    // No sound file is given: a run that just saves a state needs neither input nor output. The
    // parameters are named in two ways, since what is set as "Dual" is listed as dualRadioID
    // further down.
    const auto first = render ({ "--set", "level=0.73", "--set", "Dual=on", "--set", "swellStrength=0.9",
                                 "--set", "useBPMToggleID=off", "--state-out", path ("a.state") });
    ASSERT_EQ (first.exitCode, 0) << first.standardError;

    // Loads, lists and saves again in a single run. The listing shows that the values arrived, and
    // b.state allows a comparison of the bytes.
    const auto listed = render ({ "--state-in", path ("a.state"), "--list", "--state-out", path ("b.state") });
    ASSERT_EQ (listed.exitCode, 0) << listed.standardError;

    for (const auto* expected : { "level ", "dualRadioID", "swellStrength", "useBPMToggleID" })
        EXPECT_NE (listed.standardOutput.find (expected), std::string::npos) << expected;

    // Cuts one row out of the listing. The line break before the id and the space after it stop
    // "level" from matching inside another word. With breaks at 10 and 30, the row is the 19
    // characters from position 11.
    const auto lineOf = [&] (const std::string& id) {
        const auto start = listed.standardOutput.find ("\n" + id + " ");
        return listed.standardOutput.substr (start + 1, listed.standardOutput.find ('\n', start + 1) - start - 1);
    };

    EXPECT_TRUE (lineOf ("level").ends_with ("0.73")) << lineOf ("level");
    EXPECT_TRUE (lineOf ("dualRadioID").ends_with ("on")) << lineOf ("dualRadioID");
    // Values are listed with two decimals, so 0.9 comes back as 0.90.
    EXPECT_TRUE (lineOf ("swellStrength").ends_with ("0.90")) << lineOf ("swellStrength");
    EXPECT_TRUE (lineOf ("useBPMToggleID").ends_with ("off")) << lineOf ("useBPMToggleID");
    // This parameter was never set, so its default has to come through the save and the load
    // unchanged.
    EXPECT_TRUE (lineOf ("mix").ends_with ("1.00")) << lineOf ("mix");

    // Loading and saving again changes nothing.
    juce::MemoryBlock a, b;
    juce::File (path ("a.state")).loadFileAsData (a);
    juce::File (path ("b.state")).loadFileAsData (b);
    // Equal bytes also mean that the state holds nothing that changes from run to run, such as a
    // time.
    EXPECT_EQ (a, b);
}

TEST_F (RenderTool, MonoStaysMonoUnlessStereoIsAskedFor)
{
    const auto inputPath = writeInput ("mono.wav", steppedNoise (1, 44100, oddLength, SF_FORMAT_WAV | SF_FORMAT_PCM_16));

    // In the first pair -q merely fills the place of an option: it is given again below, and
    // repeating it changes nothing. The second pass writes over the mono output of the first.
    for (const auto& [extra, channels] : { std::pair { "-q", 1 }, std::pair { "--stereo", 2 } })
    {
        const auto run = render ({ extra, "-q", inputPath, path ("out.wav") });
        ASSERT_EQ (run.exitCode, 0) << run.standardError;
        const auto output = readSound (path ("out.wav"));
        EXPECT_EQ (output.channels, channels) << extra;
        // The input's 44100 Hz must be kept, although the other tests mostly run at 48000.
        EXPECT_EQ (output.sampleRate, 44100);
        EXPECT_EQ (output.frames(), oddLength);
    }
}

TEST_F (RenderTool, ReadsTheFormatsPeopleBring)
{
    const struct
    {
        const char* name;
        // The lossy formats have no sample depth that could be kept, so a 24-bit output is
        // expected for them.
        int format;
        int expectedDepth; // the output's sample format when the input's is kept
    } cases[] = {
        { "in.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, SF_FORMAT_PCM_16 },
        { "in.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, SF_FORMAT_PCM_24 },
        { "in.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, SF_FORMAT_PCM_24 },
        { "in.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, SF_FORMAT_PCM_24 },
        { "in.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, SF_FORMAT_PCM_24 },
    };

    for (const auto& c : cases)
    {
        const auto input = steppedNoise (2, sampleRate, sampleRate, c.format);
        const auto inputPath = writeInput (c.name, input);
        // The length is compared with what the file decodes to and not with what was written,
        // because a lossy encoder may add or drop frames at the ends.
        const auto decoded = readSound (inputPath);
        // readSound gives an empty Sound when it cannot read a file. Without this check, a format
        // that could not be written or read would go unnoticed here.
        ASSERT_GT (decoded.frames(), 0) << c.name;

        const auto run = render ({ "-q", inputPath, path ("out.wav") });
        ASSERT_EQ (run.exitCode, 0) << c.name << ": " << run.standardError;

        const auto output = readSound (path ("out.wav"));
        EXPECT_EQ (output.frames(), decoded.frames()) << c.name;
        EXPECT_EQ (output.channels, 2) << c.name;
        // The mask leaves out the container, which is WAV for the output whatever the input was.
        EXPECT_EQ (output.format & SF_FORMAT_SUBMASK, c.expectedDepth) << c.name;
    }
}

TEST_F (RenderTool, BadInputFailsWithItsOwnExitCodeAndLeavesNoFile)
{
    const auto good = writeInput ("good.wav", steppedNoise (2, sampleRate, oddLength, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    juce::File (path ("empty.wav")).create();
    juce::File (path ("text.wav")).replaceWithText ("these are not samples\n");
    // Well-formed XML but not a saved state, so the tool has to look at the content and not just
    // at whether the file opens.
    juce::File (path ("bad.state")).replaceWithText ("<PARAMETERS/>");
    // An empty folder with the right extension: the bundle path exists, but there is no plug-in in
    // it to load.
    juce::File (path ("folder.vst3")).createDirectory();
    const auto out = path ("out.wav");

    const struct
    {
        std::vector<std::string> arguments;
        int exitCode;
        const char* message;
    } cases[] = {
        { { path ("missing.wav"), out }, badInputExit, "input file not found" },
        { { path ("empty.wav"), out }, badInputExit, "input file is empty" },
        { { path ("text.wav"), out }, badInputExit, "cannot read the input as audio" },
        { { "--set", "loudness=0.5", good, out }, badParameterExit, "unknown parameter \"loudness\"" },
        { { "--set", "level=1.5", good, out }, badParameterExit, "1.5 is outside that range" },
        { { "--set", "level=-0.1", good, out }, badParameterExit, "-0.1 is outside that range" },
        { { "--set", "level=loud", good, out }, badParameterExit, "not \"loud\"" },
        { { "--set", "Dual=maybe", good, out }, badParameterExit, "give on or off, not \"maybe\"" },
        { { "--bundle", path ("nowhere.vst3"), good, out }, bundleExit, "nowhere.vst3" },
        { { "--bundle", path ("folder.vst3"), good, out }, bundleExit, "folder.vst3" },
        { { good, path ("no-such-folder/out.wav") }, badOutputExit, "output folder does not exist" },
        { { good, good }, badOutputExit, "output would overwrite the input" },
        { { good, path ("out.aiff") }, badOutputExit, "\".aiff\"" },
        { { "--depth", "float", good, path ("out.flac") }, badOutputExit, "FLAC cannot hold float" },
        { { "--preset", "loudest", good, out }, badStateExit, "unknown preset \"loudest\"" },
        { { "--state-in", path ("bad.state"), good, out }, badStateExit, "not a Tidewell state file" },
        { { "--block", "3", good, out }, usageExit, "--block must be between" },
        { { "--frobnicate", good, out }, usageExit, "unknown option \"--frobnicate\"" },
        { { good }, usageExit, "no output file given" },
        { { "--vbr", good, path ("out.opus") }, usageExit, "--vbr is for MP3 files" },
        { { "--bitrate", "400", good, path ("out.mp3") }, usageExit, "MP3 takes --bitrate 32 to 320, got 400" },
        { { "--bitrate", "96", good, out }, usageExit, "--bitrate and --vbr are for MP3, Opus, Vorbis and M4A files" },
        { { "--mono", "--stereo", good, out }, usageExit, "give either --mono or --stereo" },
        { { "--rate", "100", good, out }, usageExit, "--rate must be between 8000 and 384000" },
        { { "--tags", "all", good, out }, usageExit, "--tags takes keep, replaygain or none" },
    };

    for (const auto& c : cases)
    {
        // --bundle given twice: the case's own comes last and wins.
        const auto run = render (c.arguments);
        // The joined arguments name the failing case, since many cases share an exit code.
        std::string label;

        for (const auto& argument : c.arguments)
            label += argument + " ";

        EXPECT_EQ (run.exitCode, c.exitCode) << label << "\n"
                                             << run.standardError;
        EXPECT_NE (run.standardError.find (c.message), std::string::npos) << label << "\n"
                                                                          << run.standardError;
        // An error is one line on the error stream, with nothing on standard output, so that a
        // script can pass it on as it is.
        EXPECT_EQ (std::count (run.standardError.begin(), run.standardError.end(), '\n'), 1) << run.standardError;
        EXPECT_TRUE (run.standardOutput.empty()) << label;
        // The names given are the inputs made above. Anything else in the folder would be an
        // output begun before the error was noticed, and since the cases share the folder it would
        // also fail those that follow.
        EXPECT_EQ (leftovers ({ "good.wav", "empty.wav", "text.wav", "bad.state", "folder.vst3" }).joinIntoString (" "), "") << label;
    }
}

TEST_F (RenderTool, ShowsProgressOnATerminalOnly)
{
    // The length decides whether progress appears: the 20-second render must show a bar, while the
    // 2-second one below must end without having drawn it.
    const auto inputPath = writeInput ("long.wav", steppedNoise (2, sampleRate, 20LL * sampleRate, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    const auto shortPath = writeInput ("short.wav", steppedNoise (2, sampleRate, 2LL * sampleRate, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    const std::vector<std::string> tool { TIDEWELL_RENDER_TOOL, "--bundle", TIDEWELL_VST3_BUNDLE };

    auto onTerminal = tool;
    onTerminal.insert (onTerminal.end(), { inputPath, path ("out.wav") });
    // A terminal merges both streams, and the helper returns them in standardError. That is why
    // the summary is looked for there now, and in standardOutput for the piped run.
    const auto shown = runInTerminal (onTerminal);
    ASSERT_EQ (shown.exitCode, 0) << shown.standardError;
    EXPECT_NE (shown.standardError.find ("] 100%"), std::string::npos) << shown.standardError;
    EXPECT_NE (shown.standardError.find ("[########################################]"), std::string::npos);
    EXPECT_NE (shown.standardError.find ("level spread"), std::string::npos);

    auto shortOnTerminal = tool;
    shortOnTerminal.insert (shortOnTerminal.end(), { shortPath, path ("short-out.wav") });
    EXPECT_EQ (runInTerminal (shortOnTerminal).standardError.find ("100%"), std::string::npos);

    const auto piped = render ({ inputPath, path ("out.wav") });
    ASSERT_EQ (piped.exitCode, 0);
    // When piped, a successful run leaves the error stream empty, so progress never ends up in a
    // log.
    EXPECT_TRUE (piped.standardError.empty()) << piped.standardError;
    EXPECT_NE (piped.standardOutput.find ("level spread"), std::string::npos);
}
} // namespace
} // namespace tidewell::test
