/*
 * Checks that a damaged settings file can neither hang the plug-in nor block later saves. The
 * bytes are put on disk and then read by two routes, readPluginSettingsOnDisk() and
 * openPluginSettingsFile(), which must agree. The reading and saving run in a child process with a
 * time limit, because an endless loop inside the test process could not be stopped. The child
 * counts its failures in ChildChecks and returns them as its exit code, which the parent expects
 * to be 0. The last test covers the opposite case, where awkward but valid values must survive
 * unchanged.
 */
#include "preferences/PluginSettings.h"
#include "preferences/SettingsFileReader.h"
#include "tests/support/ChildProcessRun.h"

#include <gtest/gtest.h>

#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace
{
using namespace std::chrono_literals;

// A settings file that loops the framework's XML parser forever once it reaches it.
constexpr auto hangLimit = 10s;
// Longer than hangLimit because one child works through every truncation and 2000 corruptions,
// saving the settings again for each.
constexpr auto loopLimit = 120s;

// The path comes from the plug-in's own options, so the bytes stored by a test land where those
// options point.
juce::File settingsFile()
{
    return tidewell::createPluginSettingsOptions().getDefaultFile();
}

bool storeSettingsBytes (const std::string& bytes)
{
    // The directory has to exist before the file can be written; on failure the second step is
    // skipped and the result is false.
    return settingsFile().getParentDirectory().createDirectory()
        && settingsFile().replaceWithData (bytes.data(), bytes.size());
}

std::string fileBytes()
{
    juce::MemoryBlock block;
    settingsFile().loadFileAsData (block);
    return { static_cast<const char*> (block.getData()), block.getSize() };
}

/** Failures inside a child process: printed on the shared stderr and counted into the
    exit code, since the child cannot report through the test framework. */
struct ChildChecks
{
    int failures = 0;

    void expect (bool condition, const std::string& what)
    {
        if (! condition)
        {
            ++failures;
            std::cerr << "  failed: " << what << '\n';
        }
    }
};

/** The values a settings object shows for the plug-in's two keys. */
std::string shownValues (const juce::PropertySet& settings)
{
    // The flag prints as 0 or 1, so updates off at 48 Hz gives "0/48".
    return std::to_string (tidewell::readCheckForUpdates (settings)) + "/" + std::to_string (tidewell::readRefreshRateHz (settings));
}

// A file that could not be read counts as an empty set of properties, so it shows the same text as
// the defaults.
std::string shownValues (const std::optional<juce::StringPairArray>& stored)
{
    juce::PropertySet settings;

    if (stored)
        settings.getAllProperties() = *stored;

    return shownValues (settings);
}

// Taken from the readers themselves, so a changed default needs no change here.
const std::string defaultValues = shownValues (juce::PropertySet());

void checkNextChangeIsSaved (juce::PropertiesFile& settings, ChildChecks& checks)
{
    // saveIfNeeded() writes only after a change, so the value must differ from the one loaded. The
    // prepared files hold other rates, such as 48 or 24.
    settings.setValue (tidewell::refreshRateKey, 30);
    settings.saveIfNeeded();

    // Reading from disk with the strict reader shows that the damaged bytes are really gone;
    // asking the settings object would only show what it has in memory.
    const auto stored = tidewell::readSettingsFile (settingsFile());
    checks.expect (stored.has_value() && (*stored)[tidewell::refreshRateKey] == "30", "the next change rewrites the file");
}

class DamagedSettingsFile : public testing::Test
{
protected:
    // Removing the file before and after each test keeps stored settings from leaking into the
    // next one.
    void SetUp() override { settingsFile().deleteFile(); }
    void TearDown() override { settingsFile().deleteFile(); }
};

const std::string header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// Supplies a correct declaration and root, so whatever is wrong with the file comes from the
// elements passed in or from bytes added afterwards.
std::string holding (const std::string& elements)
{
    return header + "<PROPERTIES>\n" + elements + "</PROPERTIES>\n";
}
} // namespace

TEST_F (DamagedSettingsFile, GivesDefaultsAtOnceAndIsReplacedByTheNextChange)
{
    // This entry sits intact beside the damage in many of the files, and the defaults are still
    // expected: a damaged file is dropped as a whole, not searched for its good values.
    const std::string wellFormedValue = "<VALUE name=\"refreshRateHz\" val=\"48\"/>\n";

    // The escaped markup in the "note" value is plain text while reading and becomes a danger only
    // when the framework parses it on saving. In the oversized file the 70000 spaces are harmless
    // whitespace, so size alone has to rule it out.
    const struct
    {
        const char* name;
        // The binary forms contain zero bytes, so their length is given explicitly: 4 + 4 + 14 + 4
        // = 26 for the first, counting the zero after the name and after the value.
        std::string bytes;
    } files[] = {
        { "processing instruction inside the root", "<PROPERTIES><?x?>t</PROPERTIES>" },
        { "processing instruction between values", holding (wellFormedValue + "<?x?>\n") },
        { "comment", holding (wellFormedValue + "<!-- note -->\n") },
        { "document type", "<!DOCTYPE PROPERTIES [<!ENTITY a \"b\">]>\n<PROPERTIES/>" },
        { "text content", holding (wellFormedValue + "t\n") },
        { "element inside a value", holding ("<VALUE name=\"refreshRateHz\"><x/></VALUE>\n") },
        { "character data section", holding ("<![CDATA[<VALUE name=\"refreshRateHz\" val=\"24\"/>]]>") },
        { "malformed UTF-8 before the end", holding (wellFormedValue) + "\xC3\x28" },
        { "malformed UTF-8 in a value", holding ("<VALUE name=\"refreshRateHz\" val=\"4\xE0\x80\xAF\"/>\n") },
        { "control character in a value", holding (std::string ("<VALUE name=\"refreshRateHz\" val=\"48\x01\"/>\n")) },
        { "value the next save would parse as XML",
          holding ("<VALUE name=\"note\" val=\"&lt;PROPERTIES&gt;&lt;?x?&gt;t&lt;/PROPERTIES&gt;\"/>\n" + wellFormedValue) },
        { "value without a val attribute", holding ("<VALUE name=\"refreshRateHz\"/>\n") },
        { "unclosed root", header + "<PROPERTIES>\n" + wellFormedValue },
        { "other root", header + "<SETTINGS>\n" + wellFormedValue + "</SETTINGS>\n" },
        { "binary form", std::string ("PROP\x01\x00\x00\x00refreshRateHz\x00"
                                      "100\x00",
                                      26) },
        { "compressed binary form", std::string ("CPRP\x1f\x8b\x08\x00garbage", 16) },
        { "larger than any settings file", holding (wellFormedValue + std::string (70000, ' ')) },
    };

    for (const auto& file : files)
    {
        SCOPED_TRACE (file.name);
        ASSERT_TRUE (storeSettingsBytes (file.bytes));

        // The lambda captures nothing; the file stored above is what carries the case into the
        // child.
        const auto run = tidewell::test::runInChildProcess ([] {
            ChildChecks checks;
            checks.expect (shownValues (*tidewell::readPluginSettingsOnDisk()) == defaultValues, "the worker's read gives the defaults");

            auto settings = tidewell::openPluginSettingsFile();
            checks.expect (shownValues (*settings) == defaultValues, "the settings object gives the defaults");
            checkNextChangeIsSaved (*settings, checks);
            return checks.failures;
        },
                                                            hangLimit);

        EXPECT_TRUE (run.finishedInTime) << "reading or saving the settings did not return within the limit";
        EXPECT_EQ (run.exitCode, 0);
    }
}

TEST_F (DamagedSettingsFile, TruncatedOrCorruptedFileGivesDefaultsOrWhatItValidlyHolds)
{
    const auto run = tidewell::test::runInChildProcess ([] {
        ChildChecks checks;

        {
            // The inner scope destroys this object before the file is read, so it cannot write
            // again while the damaged versions are tested.
            auto settings = tidewell::openPluginSettingsFile();
            settings->setValue (tidewell::checkForUpdatesKey, false);
            settings->setValue (tidewell::refreshRateKey, 48);
            settings->saveIfNeeded();
        }

        const auto saved = fileBytes();
        const auto storedValues = shownValues (tidewell::readSettingsText (saved.data(), saved.size()));
        checks.expect (storedValues == "0/48", "the saved file reads back");

        std::vector<std::string> damaged;

        // Takes every shorter length, from the empty file to one missing only its last byte.
        for (std::size_t length = 0; length < saved.size(); ++length)
            damaged.push_back (saved.substr (0, length));

        juce::Random random (0x5e77);

        for (int round = 0; round < 2000; ++round)
        {
            auto bytes = saved;

            // Draws 1 to 4 and makes exactly that many writes: with 3, the tested values are 2, 1
            // and 0, and -1 ends the loop.
            for (int changes = 1 + random.nextInt (4); --changes >= 0;)
                bytes[static_cast<std::size_t> (random.nextInt (static_cast<int> (bytes.size())))] = static_cast<char> (random.nextInt (256));

            damaged.push_back (bytes);
        }

        for (const auto& bytes : damaged)
        {
            // Without the new bytes on disk the checks would judge the previous file, so the child
            // stops with a non-zero code.
            if (! storeSettingsBytes (bytes))
                return 100;

            const auto expected = shownValues (tidewell::readSettingsText (bytes.data(), bytes.size()));
            const auto what = "file of " + std::to_string (bytes.size()) + " bytes";
            // A shortened file may lose only its trailing newline and still hold 0/48, or else
            // must give the defaults. A file of full length may have had one digit replaced,
            // turning 48 into a valid 49, so other values are allowed there.
            checks.expect (expected == defaultValues || expected == storedValues || bytes.size() == saved.size(), what + " gives the defaults or the stored values");
            checks.expect (shownValues (*tidewell::readPluginSettingsOnDisk()) == expected, what + ": the worker's read");

            auto settings = tidewell::openPluginSettingsFile();
            checks.expect (shownValues (*settings) == expected, what + ": the settings object");
            checkNextChangeIsSaved (*settings, checks);
        }

        return checks.failures;
    },
                                                        loopLimit);

    EXPECT_TRUE (run.finishedInTime) << "reading or saving the settings did not return within the limit";
    EXPECT_EQ (run.exitCode, 0);
}

TEST_F (DamagedSettingsFile, WhatTheFrameworkWritesReadsBackExactly)
{
    const auto run = tidewell::test::runInChildProcess ([] {
        ChildChecks checks;
        juce::StringPairArray written (false);
        written.set (tidewell::checkForUpdatesKey, "0");
        written.set (tidewell::refreshRateKey, "24");
        written.set ("ampersand", "a & b > c");
        written.set ("quotes", "\"double\" and 'single'");
        // An XML parser turns raw tabs and line breaks in an attribute into spaces, so these
        // survive only if they are written as character references.
        written.set ("whitespace", "tab\there, line\nand return\r");
        // The literal is split because the "e" after \x9F would otherwise be read as another hex
        // digit.
        written.set ("nonAscii", juce::String::fromUTF8 ("Gr\xC3\xBC\xC3\x9F"
                                                         "e \xE2\x9C\x93 \xF0\x9D\x84\x9E"));
        written.set ("empty", "");

        {
            auto settings = tidewell::openPluginSettingsFile();

            for (const auto& key : written.getAllKeys())
                settings->setValue (key, written[key]);

            settings->saveIfNeeded();
        }

        const auto stored = tidewell::readSettingsFile (settingsFile());
        // Comparing the whole array also catches a key that is missing or was added.
        checks.expect (stored.has_value() && *stored == written, "the strict reader gives every written value");
        checks.expect (tidewell::openPluginSettingsFile()->getAllProperties() == written, "a new settings object loads every value");
        return checks.failures;
    },
                                                        hangLimit);

    EXPECT_TRUE (run.finishedInTime);
    EXPECT_EQ (run.exitCode, 0);
}
