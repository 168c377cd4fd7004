// tidewell-render through the VST3 and the LV2 bundle: the same shared code behind two
// formats' wrappers and hostings gives the same file and the same state.
#include "SoundFiles.h"
#include "ToolFolderTest.h"
#include "ToolProcess.h"

#include <juce_core/juce_core.h>

#include <sndfile.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

namespace tidewell::test
{
namespace
{
class BothFormats : public ToolFolderTest
{
protected:
    /** tidewell-render through the bundle given. */
    static ProcessResult renderThrough (const char* bundle, std::vector<std::string> arguments)
    {
        arguments.insert (arguments.begin(), { TIDEWELL_RENDER_TOOL, "--bundle", bundle, "-q" });
        return runProcess (arguments);
    }

    /** The state blob in a state file, without the private block the VST3 wrapper appends to
        it (which the file keeps when it was saved through the VST3). */
    juce::MemoryBlock readState (const std::string& name) const
    {
        juce::MemoryBlock block;
        juce::File (path (name)).loadFileAsData (block);
        constexpr std::size_t headerBytes = 8;

        if (block.getSize() < headerBytes)
            return block;

        const auto length = static_cast<std::size_t> (juce::ByteOrder::littleEndianInt (static_cast<const char*> (block.getData()) + 4));
        return juce::MemoryBlock (block.getData(), std::min (block.getSize(), headerBytes + length + 1));
    }
};

constexpr const char* formats[] = { TIDEWELL_VST3_BUNDLE, TIDEWELL_LV2_BUNDLE };
} // namespace

/** Both formats, at every host block length the tool is asked for, give the same samples:
    the sound depends neither on the format nor on how the host slices the audio. */
TEST_F (BothFormats, RenderTheSameFileSampleForSampleAtEveryBlockLength)
{
    const std::vector<std::string> costly { "--set", "dualRadioID=on", "--set", "fractionRadioID=off", "--set", "envelopeLag=1", "--set", "transEmph=1", "--set", "swellStrength=1", "--set", "useBPMToggleID=off" };
    const std::vector<std::string> music { "--preset", "music", "--bpm", "120" };

    const struct
    {
        const char* name;
        int channels;
        int sampleRate;
        std::vector<std::string> settings;
    } cases[] = {
        { "defaults", 2, 48000, {} },
        { "music preset at 120 BPM", 2, 48000, music },
        { "costly settings", 2, 48000, costly },
        { "mono, music preset at 120 BPM, 44.1 kHz", 1, 44100, music },
        { "music preset at 120 BPM, 96 kHz", 2, 96000, music },
    };

    for (const auto& c : cases)
    {
        // Float in and out, so the comparison sees every bit the plug-in produced.
        const auto input = path ("in.wav");
        const auto frames = c.sampleRate * 4;
        writeSound (input, steppedNoise (c.channels, c.sampleRate, frames, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
        std::optional<Sound> first;

        for (const auto* bundle : formats)
        {
            for (const auto* block : { "512", "17", "1000", "4096" })
            {
                const auto context = std::string (c.name) + ", " + bundle + ", blocks of " + block;
                const auto output = path ("out.wav");
                auto arguments = c.settings;
                arguments.insert (arguments.end(), { "--block", block, input, output });
                const auto result = renderThrough (bundle, arguments);
                ASSERT_EQ (result.exitCode, 0) << context << ": " << result.standardError;

                auto sound = readSound (output);
                ASSERT_EQ (sound.frames(), frames) << context;
                ASSERT_EQ (sound.channels, c.channels) << context;

                if (! first)
                    first = std::move (sound);
                else
                    EXPECT_TRUE (sound.samples == first->samples) << context;
            }
        }
    }
}

TEST_F (BothFormats, StateCrossesFromEitherFormatToTheOtherAndBackUnchanged)
{
    const std::vector<std::string> settings { "--set", "level=0.7", "--set", "mix=0.8", "--set", "dualRadioID=on",
                                              "--set", "fractionRadioID=off", "--set", "showInputToggleID=on", "--set", "lag=0.1" };

    for (int from = 0; from < 2; ++from)
    {
        const auto* first = formats[from];
        const auto* other = formats[1 - from];

        auto arguments = settings;
        arguments.insert (arguments.end(), { "--state-out", path ("first.state") });
        ASSERT_EQ (renderThrough (first, arguments).exitCode, 0) << first;
        ASSERT_EQ (renderThrough (other, { "--state-in", path ("first.state"), "--state-out", path ("other.state") }).exitCode, 0) << other;
        ASSERT_EQ (renderThrough (first, { "--state-in", path ("other.state"), "--state-out", path ("back.state") }).exitCode, 0) << first;

        const auto original = readState ("first.state");
        const std::string text (static_cast<const char*> (original.getData()), original.getSize());
        EXPECT_NE (text.find ("id=\"dualRadioID\" value=\"1"), std::string::npos) << first;
        EXPECT_EQ (readState ("other.state"), original) << first << " -> " << other;
        EXPECT_EQ (readState ("back.state"), original) << first << " -> " << other << " -> " << first;
    }
}
} // namespace tidewell::test
