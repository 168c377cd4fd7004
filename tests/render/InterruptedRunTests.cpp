// A render, a finishing render in either pass and a batch, stopped half way by Ctrl-C or by
// kill -9: none leaves a file of the tool's behind, beside the outputs or in the temporary
// folder, and a batch's runs end with it.
#include "SoundFiles.h"
#include "ToolFolderTest.h"
#include "ToolProcess.h"
#include "UnnamedFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <set>
#include <thread>

namespace tidewell::test
{
namespace
{
constexpr std::int64_t startedWritingBytes = 65536;

struct InterruptCase
{
    const char* name;
    std::vector<std::string> options; // before the inputs
    bool isBatch;
    int filesBeingWritten; // unnamed files past startedWritingBytes when the signal comes
    const char* output = "one.wav";
};

const InterruptCase interruptCases[] = {
    { "render", {}, false, 1 },
    { "finishing, first pass", { "--loudness", "podcast" }, false, 1 },
    { "finishing, second pass", { "--loudness", "podcast" }, false, 2 },
    { "batch of two", { "--loudness", "-20", "--jobs", "2" }, true, 2 },
    { "finishing to MP3, while encoding", { "--loudness", "podcast" }, false, 2, "one.mp3" },
};

/** The entries of the temporary folder that name the tool. */
std::set<std::string> toolEntriesInTheTemporaryFolder()
{
    std::set<std::string> names;
    std::error_code error;

    for (const auto& entry : std::filesystem::directory_iterator (std::filesystem::temp_directory_path(), error))
        if (const auto name = entry.path().filename().string(); name.find ("tidewell-render-home") != std::string::npos || name.find (".tidewell-") != std::string::npos)
            names.insert (name);

    return names;
}

class InterruptedRun : public ToolFolderTest
{
protected:
    /** Waits until `count` of the process's unnamed output files have passed startedWritingBytes. */
    bool waitUntilWriting (int process, const std::string& outputFolder, int count)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (90);

        while (std::chrono::steady_clock::now() < deadline)
        {
            const auto sizes = unnamedFilesBeingWritten (process, outputFolder);

            if (std::count_if (sizes.begin(), sizes.end(), [] (auto size) { return size > startedWritingBytes; }) >= count)
                return true;

            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }

        return false;
    }
};

TEST_F (InterruptedRun, LeavesNoFileOfTheToolsBehindAfterCtrlCOrKill9)
{
    // A minute in 16-sample blocks takes long enough to be stopped half way.
    for (const auto* name : { "one.wav", "two.wav" })
        writeSound (path (name), steppedNoise (2, 48000, 60LL * 48000, SF_FORMAT_WAV | SF_FORMAT_PCM_16));

    ASSERT_TRUE (folder.getChildFile ("out").createDirectory());
    const auto temporaryBefore = toolEntriesInTheTemporaryFolder();

    for (const auto& c : interruptCases)
    {
        for (const auto signalNumber : { SIGINT, SIGKILL })
        {
            SCOPED_TRACE (std::string (c.name) + (signalNumber == SIGKILL ? ", kill -9" : ", Ctrl-C"));
            std::vector<std::string> command { TIDEWELL_RENDER_TOOL, "--bundle", TIDEWELL_VST3_BUNDLE, "--block", "16" };
            command.insert (command.end(), c.options.begin(), c.options.end());

            if (c.isBatch)
                command.insert (command.end(), { "--out-dir", path ("out"), path ("one.wav"), path ("two.wav") });
            else
                command.insert (command.end(), { path ("one.wav"), path (std::string ("out/") + c.output) });

            const auto process = startProcess (command);
            ASSERT_TRUE (waitUntilWriting (process, path ("out"), c.filesBeingWritten));
            const auto runs = processAndChildren (process);

            ::kill (process, signalNumber);
            EXPECT_EQ (waitForProcess (process), 128 + signalNumber);

            // A batch's runs go with it, whichever way it ended.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);

            while (std::any_of (runs.begin(), runs.end(), isRunning) && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for (std::chrono::milliseconds (10));

            for (const auto run : runs)
                EXPECT_FALSE (isRunning (run)) << run;

            EXPECT_EQ (leftovers ({ "one.wav", "two.wav", "out" }).joinIntoString (" "), "");
            EXPECT_EQ (folder.getChildFile ("out").getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 0);
            EXPECT_EQ (toolEntriesInTheTemporaryFolder(), temporaryBefore);
        }
    }
}
} // namespace
} // namespace tidewell::test
