/*
 * Splits a preset's text into its purpose and its settings, refusing the whole preset at the first
 * bad line, and later replays the settings through a caller's function. Each setting keeps its
 * line number, so a value refused only when applied can still be traced to its line.
 */
#include "foundation/PresetText.h"

#include "foundation/RenderFailure.h"
#include "foundation/SettingText.h"

#include <set>

namespace tidewell::render
{
namespace
{
constexpr std::string_view purposeKey = "for=";
constexpr char commentMark = '#';

// Far above any preset of ours; they keep a hostile file from filling error messages.
constexpr std::size_t maxPresetBytes = 64 * 1024;
constexpr std::size_t maxLineBytes = 1024;

[[noreturn]] void fail (ExitCode code, const std::string& presetName, int lineNumber, const std::string& why)
{
    throw RenderFailure (code, "preset " + inQuotes (presetName) + ", line " + std::to_string (lineNumber) + ": " + why);
}

bool holdsControlCharacter (std::string_view line)
{
    // The cast matters where char is signed: UTF-8 bytes above 0x7F would be negative there and
    // count as control characters.
    for (const auto c : line)
        if (static_cast<unsigned char> (c) < 0x20 && c != '\t')
            return true;

    return false;
}
} // namespace

PresetText readPresetText (const std::string& presetName, std::string_view text)
{
    if (text.size() > maxPresetBytes)
        throw RenderFailure (ExitCode::badState, "preset " + inQuotes (presetName) + " is too long to be a preset");

    PresetText preset;
    std::set<std::string> keys;
    bool hasPurpose = false;
    int lineNumber = 0;

    for (std::size_t start = 0; start < text.size();)
    {
        auto end = text.find ('\n', start);
        end = end == std::string_view::npos ? text.size() : end;
        auto line = text.substr (start, end - start);
        start = end + 1;
        // Counted before any line is skipped, so blank lines and comments are included and the
        // number matches the file.
        ++lineNumber;

        // Goes before the control character check, which would otherwise refuse every line of a
        // file with CRLF endings. A carriage return anywhere else is still refused, even in a
        // comment.
        if (! line.empty() && line.back() == '\r')
            line.remove_suffix (1);

        if (line.size() > maxLineBytes)
            fail (ExitCode::badState, presetName, lineNumber, "the line is too long");

        if (holdsControlCharacter (line))
            fail (ExitCode::badState, presetName, lineNumber, "the line holds a control character");

        if (line.empty() || line.front() == commentMark)
            continue;

        // Tested before splitSetting(), as a for= line has the form of a setting too.
        if (line.substr (0, purposeKey.size()) == purposeKey)
        {
            if (hasPurpose)
                fail (ExitCode::badState, presetName, lineNumber, "a second for= line (one says what the preset is for)");

            preset.purpose = std::string (line.substr (purposeKey.size()));
            hasPurpose = true;

            if (preset.purpose.empty())
                fail (ExitCode::badState, presetName, lineNumber, "for= needs what the preset is for");

            continue;
        }

        const std::string setting (line);
        Setting split;

        try
        {
            split = splitSetting (setting);
        }
        catch (const RenderFailure& failure)
        {
            // Reported as badState whatever code the failure carried, since the preset's text
            // itself is malformed; applyEach() keeps the code instead. fail() does not return, so
            // `split` is filled in below.
            fail (ExitCode::badState, presetName, lineNumber, failure.what());
        }

        if (! keys.insert (split.key).second)
            fail (ExitCode::badState, presetName, lineNumber, "sets " + inQuotes (split.key) + " a second time");

        // The line is kept whole, as apply takes "ID=VALUE"; the split key serves only to find
        // duplicates.
        preset.settings.push_back ({ lineNumber, setting });
    }

    if (! hasPurpose)
        throw RenderFailure (ExitCode::badState, "preset " + inQuotes (presetName) + " has no for= line saying what it is for");

    return preset;
}

void PresetText::applyEach (const std::string& presetName, const std::function<void (const std::string&)>& apply) const
{
    for (const auto& setting : settings)
    {
        try
        {
            apply (setting.text);
        }
        catch (const RenderFailure& failure)
        {
            // The original code survives, so a badParameter from apply still exits as 5. The first
            // failure ends the loop, with the settings before it already handed over.
            fail (failure.code, presetName, setting.lineNumber, failure.what());
        }
    }
}
} // namespace tidewell::render
