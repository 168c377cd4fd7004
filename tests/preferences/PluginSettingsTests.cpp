/*
 * Checks how the plug-in's settings are stored: where the file lives, which defaults apply without
 * a usable file, and that writes land on disk at once. The fixture deletes the file before each
 * test. Tests then either plant file text themselves or go through the write functions, and read
 * back with a newly opened settings object, so an answer cannot come from values held in memory.
 */
#include "preferences/PluginSettings.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

namespace
{
juce::File settingsFile()
{
    return tidewell::createPluginSettingsOptions().getDefaultFile();
}

/** The settings as the next process would see them: a new object that loads the file. */
std::unique_ptr<juce::PropertiesFile> loadSettingsFromDisk()
{
    return tidewell::openPluginSettingsFile();
}

/** Puts text in the settings file as if another process (or a hand edit) had written it. */
bool storeSettingsText (const juce::String& text)
{
    // The folder may not exist yet in a new home, so it is made first; a failure in either step
    // gives false.
    return settingsFile().getParentDirectory().createDirectory() && settingsFile().replaceWithText (text);
}

// The key and text go into the XML unescaped, so they must not contain quotes, ampersands or angle
// brackets.
juce::String settingsFileHolding (const char* key, const char* storedText)
{
    return juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"")
        + key + "\" val=\"" + storedText + "\"/>\n</PROPERTIES>\n";
}

class PluginSettings : public testing::Test
{
protected:
    void SetUp() override
    {
        // This removes the file alone; values held by a settings object that is already open are
        // not reset by it.
        settingsFile().deleteFile();
    }
};
} // namespace

TEST_F (PluginSettings, LivesInTheTestsTemporaryHome)
{
    const auto home = juce::File ("~");
    const auto file = tidewell::getPluginSettings()->getFile();

    EXPECT_TRUE (home.isAChildOf (juce::File::getSpecialLocation (juce::File::tempDirectory))) << home.getFullPathName();
    EXPECT_TRUE (file.isAChildOf (home)) << file.getFullPathName();
    EXPECT_EQ (file, settingsFile());
    EXPECT_EQ (file.getFileName(), "Tidewell.settings");
    // Equal pointers mean that repeated calls hand out one shared object.
    EXPECT_EQ (tidewell::getPluginSettings(), tidewell::getPluginSettings());
}

TEST_F (PluginSettings, MissingFileGivesDefaults)
{
    auto settings = loadSettingsFromDisk();

    EXPECT_TRUE (tidewell::readCheckForUpdates (*settings));
    EXPECT_EQ (tidewell::readRefreshRateHz (*settings), 60);
}

TEST_F (PluginSettings, GarbageFileGivesDefaultsAndIsReplacedOnTheNextSave)
{
    ASSERT_TRUE (storeSettingsText ("\x01\x02 not a settings file <PROPERTIES"));

    {
        auto settings = loadSettingsFromDisk();
        EXPECT_TRUE (tidewell::readCheckForUpdates (*settings));
        EXPECT_EQ (tidewell::readRefreshRateHz (*settings), 60);
    }

    tidewell::writeRefreshRateHz (30);

    // The planted garbage contains "<PROPERTIES" without the closing bracket, so this search can
    // match only a file that has been rewritten.
    EXPECT_TRUE (settingsFile().loadFileAsString().contains ("<PROPERTIES>"));
    EXPECT_EQ (tidewell::readRefreshRateHz (*loadSettingsFromDisk()), 30);
}

TEST_F (PluginSettings, EachWriteReachesTheDiskBeforeItReturns)
{
    // Consecutive writes to the same key use different values (24 then 48, false then true), so
    // the element searched for cannot be left over from an earlier row.
    const struct
    {
        std::function<void()> write;
        const char* storedElement;
    } writes[] = {
        { [] { tidewell::writeRefreshRateHz (24); }, "<VALUE name=\"refreshRateHz\" val=\"24\"/>" },
        { [] { tidewell::writeCheckForUpdates (false); }, "<VALUE name=\"checkForUpdates\" val=\"0\"/>" },
        { [] { tidewell::writeRefreshRateHz (48); }, "<VALUE name=\"refreshRateHz\" val=\"48\"/>" },
        { [] { tidewell::writeCheckForUpdates (true); }, "<VALUE name=\"checkForUpdates\" val=\"1\"/>" },
    };

    for (const auto& w : writes)
    {
        SCOPED_TRACE (w.storedElement);
        w.write();
        // Reading the raw text straight after the write catches a value that was changed in memory
        // but not yet saved.
        EXPECT_TRUE (settingsFile().loadFileAsString().contains (w.storedElement));
    }

    // The last write to each key must survive the writes to the other one, which leaves 48 and
    // true.
    auto settings = loadSettingsFromDisk();
    EXPECT_TRUE (tidewell::readCheckForUpdates (*settings));
    EXPECT_EQ (tidewell::readRefreshRateHz (*settings), 48);
}

TEST_F (PluginSettings, StoredRefreshRateIsReturnedAsStored)
{
    // 100 is not one of the offered rates (edited by hand) and is still returned as it is.
    for (const auto& [storedText, expectedHz] : { std::pair { "100", 100 }, { "48", 48 }, { "24", 24 } })
    {
        SCOPED_TRACE (storedText);
        ASSERT_TRUE (storeSettingsText (settingsFileHolding (tidewell::refreshRateKey, storedText)));
        // None of the three rates equals the default of 60, so falling back to the default would
        // fail here.
        EXPECT_EQ (tidewell::readRefreshRateHz (*loadSettingsFromDisk()), expectedHz);
    }
}

TEST_F (PluginSettings, StoredUpdateChoiceIsRead)
{
    // The first entry spells out std::pair so that the list's element type can be deduced. "0" is
    // the row that differs from the default of true.
    for (const auto& [storedText, expected] : { std::pair { "0", false }, { "1", true } })
    {
        SCOPED_TRACE (storedText);
        ASSERT_TRUE (storeSettingsText (settingsFileHolding (tidewell::checkForUpdatesKey, storedText)));
        EXPECT_EQ (tidewell::readCheckForUpdates (*loadSettingsFromDisk()), expected);
    }
}
