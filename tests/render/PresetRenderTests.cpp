// tidewell-render's presets, read from the text files of presets/: a render with each gives
// the very samples it gave when the presets were saved states (kept in fixtures/blob-presets
// for this comparison), and --list-presets says what each is for.
#include "SoundFiles.h"
#include "ToolFolderTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace tidewell::test
{
namespace
{
constexpr int sampleRate = 48000;
constexpr long long frames = 4 * sampleRate + 333;

class PresetRender : public ToolFolderTest
{
};

/** The preset's for= line, read here by hand as a reference. */
std::string purposeIn (const std::filesystem::path& file)
{
    std::ifstream stream (file);
    std::string line;

    while (std::getline (stream, line))
        if (line.rfind ("for=", 0) == 0)
            return line.substr (4);

    return {};
}
} // namespace

TEST_F (PresetRender, EachPresetRendersTheSamplesItsFormerStateFileDid)
{
    const struct
    {
        const char* preset;
        std::vector<std::string> transport;
    } cases[] = {
        { "music", { "--bpm", "120" } },
        { "music", {} },
        { "speech", {} },
        { "speech", { "--bpm", "97" } },
        { "gentle", {} },
    };

    const auto input = steppedNoise (2, sampleRate, frames, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    writeSound (path ("in.wav"), input);

    for (const auto& c : cases)
    {
        const auto name = std::string (c.preset) + (c.transport.empty() ? "" : "-timed");
        SCOPED_TRACE (name);
        const auto blob = std::string (TIDEWELL_BLOB_PRESETS_DIR) + "/" + c.preset + ".tidewellstate";

        auto fromText = c.transport, fromBlob = c.transport;
        fromText.insert (fromText.end(), { "--preset", c.preset, "-q", path ("in.wav"), path (name + "-text.wav") });
        fromBlob.insert (fromBlob.end(), { "--state-in", blob, "-q", path ("in.wav"), path (name + "-blob.wav") });

        const auto textRun = render (fromText);
        ASSERT_EQ (textRun.exitCode, 0) << textRun.standardError;
        const auto blobRun = render (fromBlob);
        ASSERT_EQ (blobRun.exitCode, 0) << blobRun.standardError;

        const auto text = readSound (path (name + "-text.wav"));
        const auto before = readSound (path (name + "-blob.wav"));
        ASSERT_EQ (text.frames(), frames);
        EXPECT_EQ (text.samples, before.samples);
        EXPECT_NE (text.samples, input.samples); // the preset rides the level
    }
}

TEST_F (PresetRender, ListsEachPresetFileWithWhatItIsFor)
{
    const auto run = render ({ "--list-presets" });
    ASSERT_EQ (run.exitCode, 0) << run.standardError;

    std::string expected;
    std::vector<std::filesystem::path> files;

    for (const auto& entry : std::filesystem::directory_iterator (TIDEWELL_PRESETS_DIR))
        if (entry.path().extension() == ".preset")
            files.push_back (entry.path());

    std::sort (files.begin(), files.end());

    for (const auto& file : files)
    {
        const auto name = file.stem().string();
        expected += name + std::string (10 - name.size(), ' ') + purposeIn (file) + "\n";
    }

    EXPECT_EQ (run.standardOutput, expected);
}
} // namespace tidewell::test
