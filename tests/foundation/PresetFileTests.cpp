// The preset files of presets/ and the reader tidewell-render and the build read them with.
#include "foundation/PresetText.h"
#include "foundation/RenderFailure.h"
#include "foundation/SettingText.h"
#include "tests/support/ReferenceParameters.h"
#include "tests/support/ShippedPresets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

namespace
{
using tidewell::render::readPresetText;
using tidewell::render::RenderFailure;
using tidewell::test::referenceParameters;

// A linear search that gives null for an unknown ID, so the caller has to check before
// dereferencing. The pointer leads into referenceParameters itself, so there is nothing to free.
const tidewell::test::ReferenceParameter* parameterWithId (const std::string& id)
{
    const auto* found = std::find_if (referenceParameters.begin(), referenceParameters.end(), [&] (const auto& p) { return id == p.id; });
    return found != referenceParameters.end() ? found : nullptr;
}

// Turns the reader's outcome into one string to compare. Accepted text gives the placeholder at
// the end, which equals none of the expected messages, so a missing refusal shows as a mismatch.
// An exception of another type is not caught and fails the calling test.
std::string failureOf (const std::string& text)
{
    try
    {
        readPresetText ("test", text);
    }
    catch (const RenderFailure& failure)
    {
        return failure.what();
    }

    return "(read without a failure)";
}
} // namespace

TEST (PresetFiles, EachNamesOnlyParameterIdsWithValuesInRangeAwayFromTheDefaults)
{
    const auto presets = tidewell::test::shippedPresets (TIDEWELL_PRESETS_DIR);
    // Kept in the order shippedPresets returns them. The closing comparison checks order as well
    // as content, so adding or renaming a preset means changing the list there.
    std::vector<std::string> names;

    for (const auto& shipped : presets)
    {
        SCOPED_TRACE (shipped.name);
        names.push_back (shipped.name);
        EXPECT_FALSE (shipped.purpose.empty());
        EXPECT_EQ (shipped.values.size(), referenceParameters.size());

        // Binary mode hands the reader the line ends as they are on disk. A file that does not
        // open gives empty text, which the reader refuses for want of a for= line.
        std::ifstream stream (std::filesystem::path (TIDEWELL_PRESETS_DIR) / (shipped.name + ".preset"), std::ios::binary);
        // The extra parentheses round the first iterator keep this from being parsed as a function
        // declaration.
        const std::string text ((std::istreambuf_iterator<char> (stream)), std::istreambuf_iterator<char>());
        const auto preset = readPresetText (shipped.name, text);
        EXPECT_FALSE (preset.settings.empty());

        for (const auto& line : preset.settings)
        {
            const auto [key, value] = tidewell::render::splitSetting (line.text);
            const auto* parameter = parameterWithId (key);
            // Must stop the test here, since the next statement dereferences the pointer.
            ASSERT_NE (parameter, nullptr) << key << " is not a parameter ID (line " << line.lineNumber << ")";

            const auto number = parameter->isToggle ? tidewell::render::parseToggleValue (key, value) : tidewell::render::parseKnobValue (key, value);
            EXPECT_GE (number, 0.0f) << key;
            EXPECT_LE (number, 1.0f) << key;
            EXPECT_NE (number, parameter->defaultValue) << key << " is at its default: leave it out";
        }
    }

    // The presets the README's table measures.
    EXPECT_EQ (names, (std::vector<std::string> { "gentle", "music", "speech" }));
}

TEST (PresetFiles, ReaderTakesCommentsBlankLinesAndEitherLineEnd)
{
    const auto preset = readPresetText ("test", "# a comment\r\n\r\nfor=testing, with = and # inside\r\nlevel=0.8\n\n# another\nuseBPMToggleID=off");

    EXPECT_EQ (preset.purpose, "testing, with = and # inside");
    ASSERT_EQ (preset.settings.size(), 2u);
    EXPECT_EQ (preset.settings[0].text, "level=0.8");
    EXPECT_EQ (preset.settings[0].lineNumber, 4);
    EXPECT_EQ (preset.settings[1].text, "useBPMToggleID=off");
    EXPECT_EQ (preset.settings[1].lineNumber, 7);
}

TEST (PresetFiles, ReaderRefusesWhatIsNotAPresetNamingTheLine)
{
    const struct
    {
        const char* why;
        // A std::string, because a plain char pointer would end at the zero byte. That case passes
        // its length: 6 bytes for the first line, 9 for level=0.8 and the zero make 16, leaving
        // out the final newline.
        std::string text, message;
    } cases[] = {
        { "empty", "", "preset \"test\" has no for= line saying what it is for" },
        { "no purpose", "level=0.8\n", "preset \"test\" has no for= line saying what it is for" },
        { "empty purpose", "for=\nlevel=0.8\n", "preset \"test\", line 1: for= needs what the preset is for" },
        { "two purposes", "for=a\nfor=b\n", "preset \"test\", line 2: a second for= line (one says what the preset is for)" },
        { "no '='", "for=a\nlevel 0.8\n", "preset \"test\", line 2: --set takes ID=VALUE, got \"level 0.8\"" },
        { "no key", "for=a\n=0.8\n", "preset \"test\", line 2: --set takes ID=VALUE, got \"=0.8\"" },
        { "a key twice", "for=a\nlevel=0.8\nmix=1\nlevel=0.7\n", "preset \"test\", line 4: sets \"level\" a second time" },
        { "a zero byte", std::string ("for=a\nlevel=0.8\0\n", 16), "preset \"test\", line 2: the line holds a control character" },
        { "an escape", "for=a\x1b[2J\n", "preset \"test\", line 1: the line holds a control character" },
        { "a long line", "for=" + std::string (2000, 'a'), "preset \"test\", line 1: the line is too long" },
        { "a huge file", std::string (100000, '\n'), "preset \"test\" is too long to be a preset" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (failureOf (c.text), c.message) << c.why;
}

TEST (PresetFiles, ASettingRefusedOnTheSetPathNamesThePresetAndTheLine)
{
    // The reader accepts level=2, as it does not check ranges; the refusal comes only when the
    // setting is applied.
    const auto preset = readPresetText ("loud", "for=a\n\nlevel=2\n");
    std::string message;

    try
    {
        // The callback sees just the setting's text, so the preset name and line number in the
        // message are added by applyEach, which keeps the failure's badParameter code.
        preset.applyEach ("loud", [] (const std::string& line) {
            const auto [key, value] = tidewell::render::splitSetting (line);
            tidewell::render::parseKnobValue (key, value);
        });
    }
    catch (const RenderFailure& failure)
    {
        message = failure.what();
        EXPECT_EQ (failure.code, tidewell::render::ExitCode::badParameter);
    }

    EXPECT_EQ (message, "preset \"loud\", line 3: parameter \"level\" takes 0 to 1; 2 is outside that range");
}

TEST (PresetFiles, HostileTextIsReadOrRefusedNeverAnythingElse)
{
    // Random bytes, weighted toward what the reader looks for, from a fixed seed.
    std::mt19937 random (28);
    const std::string alphabet = "for=level0.8#\r\n\t \x01\xff";
    // Both bounds are inclusive, hence the size less one; a length of 0 also tries empty text.
    std::uniform_int_distribution<std::size_t> pick (0, alphabet.size() - 1), length (0, 400);
    int refused = 0;

    for (int round = 0; round < 5000; ++round)
    {
        std::string text (length (random), ' ');

        for (auto& c : text)
            c = alphabet[pick (random)];

        try
        {
            const auto preset = readPresetText ("random", text);
            EXPECT_FALSE (preset.purpose.empty());
        }
        catch (const RenderFailure& failure)
        {
            EXPECT_EQ (failure.code, tidewell::render::ExitCode::badState);
            ++refused;
        }
    }

    // Without this, a reader that accepted every text with a purpose would pass.
    EXPECT_GT (refused, 0);
}
