#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tidewell::render
{
/** A preset file (presets/NAME.preset at the top of the repository): plain text, one line
    each, in any order:
        # a comment            ignored, as are blank lines
        for=WHAT IT IS FOR     once: shown by --list-presets and as the hosts' description
        ID=VALUE               a setting that differs from the defaults, as --set takes it
    A preset sets its settings on top of the defaults. */
struct PresetText
{
    struct SettingLine
    {
        int lineNumber;
        std::string text; // "ID=VALUE"
    };

    std::string purpose;
    std::vector<SettingLine> settings;

    /** Hands each setting to apply (the "--set" path); a failure it throws comes back out
        naming the preset and the line. */
    void applyEach (const std::string& presetName, const std::function<void (const std::string&)>& apply) const;
};

/** Reads a preset file's text; throws RenderFailure (badState) naming the preset and the
    line for anything but the form above: no purpose or two, a setting without '=', the same
    key twice, a control character, a line or file too long to be one of ours. */
PresetText readPresetText (const std::string& presetName, std::string_view text);
} // namespace tidewell::render
