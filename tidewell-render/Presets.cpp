/*
 * Finds presets in the compiled-in table by exact name and formats their names for listings and
 * messages. Entries with a null name are skipped throughout, and the preset text is parsed anew at
 * each use.
 */
#include "tidewell-render/Presets.h"

#include "foundation/RenderFailure.h"
#include "tidewell-render/PresetData.h"

#include <vector>

namespace tidewell::render
{
namespace
{
constexpr std::size_t nameColumn = 10;

const EmbeddedPreset* findPreset (const std::string& name)
{
    for (std::size_t i = 0; i < embeddedPresetCount; ++i)
        if (embeddedPresets[i].name != nullptr && name == embeddedPresets[i].name)
            return &embeddedPresets[i];

    return nullptr;
}
} // namespace

PresetText presetNamed (const std::string& name)
{
    const auto* preset = findPreset (name);

    if (preset == nullptr)
        throw RenderFailure (ExitCode::badState, "unknown preset " + inQuotes (name) + " (see --list-presets)");

    return readPresetText (name, preset->text);
}

std::string presetListing()
{
    std::string text;

    for (std::size_t i = 0; i < embeddedPresetCount; ++i)
    {
        if (embeddedPresets[i].name == nullptr)
            continue;

        const std::string name = embeddedPresets[i].name;
        // A name shorter than ten characters is padded to ten, so a six-letter name gets four
        // spaces; a longer one still gets one space before its purpose.
        text += name + std::string (name.size() < nameColumn ? nameColumn - name.size() : 1, ' ')
            + readPresetText (name, embeddedPresets[i].text).purpose + "\n";
    }

    return text;
}

std::string presetNamesInASentence()
{
    std::vector<std::string> names;

    for (std::size_t i = 0; i < embeddedPresetCount; ++i)
        if (embeddedPresets[i].name != nullptr)
            names.emplace_back (embeddedPresets[i].name);

    std::string text;

    // Three names read "a, b or c", two read "a or b", one stands alone, and an empty table gives
    // an empty string.
    for (std::size_t i = 0; i < names.size(); ++i)
        text += (i == 0 ? "" : i + 1 == names.size() ? " or "
                                                     : ", ")
            + names[i];

    return text;
}
} // namespace tidewell::render
