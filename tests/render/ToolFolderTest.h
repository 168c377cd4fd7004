#pragma once

#include "ToolProcess.h"
#include "tests/support/FreshTemporaryFolder.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tidewell::test
{
/** A test of tidewell-render in a temporary folder of its own, removed afterwards. */
class ToolFolderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        folder = makeFreshTemporaryFolder ("tidewell-render-test");
        ASSERT_TRUE (folder.isDirectory());
    }

    void TearDown() override { folder.deleteRecursively(); }

    std::string path (const std::string& name) const { return folder.getChildFile (name).getFullPathName().toStdString(); }

    /** tidewell-render through the built VST3 bundle. */
    static ProcessResult render (std::vector<std::string> arguments)
    {
        arguments.insert (arguments.begin(), { TIDEWELL_RENDER_TOOL, "--bundle", TIDEWELL_VST3_BUNDLE });
        return runProcess (arguments);
    }

    /** Everything in the test folder, hidden files included, apart from the names given. */
    juce::StringArray leftovers (const juce::StringArray& expected) const
    {
        juce::StringArray names;

        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
            if (! expected.contains (entry.getFile().getFileName()))
                names.add (entry.getFile().getFileName());

        return names;
    }

    juce::File folder;
};
} // namespace tidewell::test
