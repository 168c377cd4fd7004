// tidewell-render renders through exactly the bundle it is given, whatever copies of the
// plug-in the user has installed where LV2 hosts look.
#include "SoundFiles.h"
#include "ToolFolderTest.h"
#include "ToolProcess.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

namespace tidewell::test
{
namespace
{
constexpr int sampleRate = 48000;
constexpr const char* pluginBinary = "libTidewell.so";

class BundleChoice : public ToolFolderTest
{
protected:
    void SetUp() override
    {
        ToolFolderTest::SetUp();
        ASSERT_TRUE (folder.getChildFile ("home").createDirectory());
        writeSound (path ("in.wav"), steppedNoise (2, sampleRate, 2 * sampleRate, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
    }

    /** A copy of the built bundle at `relativeFolder`, optionally with a plug-in binary that
        cannot be loaded, so that rendering through it by mistake fails. */
    std::string installCopy (const std::string& relativeFolder, bool broken) const
    {
        const auto copy = folder.getChildFile (relativeFolder).getChildFile ("Tidewell.lv2");
        EXPECT_TRUE (copy.getParentDirectory().createDirectory());
        EXPECT_TRUE (juce::File (TIDEWELL_LV2_BUNDLE).copyDirectoryTo (copy));

        if (broken)
        {
            EXPECT_TRUE (copy.getChildFile (pluginBinary).replaceWithText ("not a shared library\n"));
        }

        return copy.getFullPathName().toStdString();
    }

    ProcessResult render (const std::string& bundle, const std::string& output) const
    {
        return runProcess ({ TIDEWELL_RENDER_TOOL, "--bundle", bundle, "-q", path ("in.wav"), path (output) },
                           { "HOME=" + path ("home"), "LV2_PATH=" + path ("lv2-path") });
    }
};

TEST_F (BundleChoice, TheBundleGivenWinsOverInstalledCopiesWithTheSameUri)
{
    const auto reference = render (TIDEWELL_LV2_BUNDLE, "reference.wav");
    ASSERT_EQ (reference.exitCode, 0) << reference.standardError;

    const struct
    {
        const char* name;
        const char* installedIn; // relative to the test folder
        bool installedCopyBroken;
        bool renderThroughInstalledCopy;
    } cases[] = {
        { "built bundle, broken copy in ~/.lv2", "home/.lv2", true, false },
        { "built bundle, broken copy on LV2_PATH", "lv2-path", true, false },
        { "built bundle, working copy in ~/.lv2", "home/.lv2", false, false },
        { "the copy in ~/.lv2 itself", "home/.lv2", false, true },
    };

    for (const auto& c : cases)
    {
        const auto installed = installCopy (c.installedIn, c.installedCopyBroken);
        const auto run = render (c.renderThroughInstalledCopy ? installed : std::string (TIDEWELL_LV2_BUNDLE), "out.wav");
        ASSERT_EQ (run.exitCode, 0) << c.name << ": " << run.standardError;
        EXPECT_TRUE (readSound (path ("out.wav")).samples == readSound (path ("reference.wav")).samples) << c.name;
        juce::File (installed).deleteRecursively();
    }
}
} // namespace
} // namespace tidewell::test
