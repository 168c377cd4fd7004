/*
 * Looks up presets compiled into the tool by exact name and serves them as state blobs or as a
 * text listing. Both public functions walk the same embedded table and skip entries whose name is
 * null, so a name shown in the listing can also be loaded. The purposes map only adds
 * descriptions: a preset missing from it still loads and is still listed, with nothing after its
 * name.
 */
#include "Presets.h"

#include "PresetData.h"
#include "RenderFailure.h"

#include <map>

namespace tidewell::render
{
namespace
{
// What each preset in presets/ is for; the measured figures are in the README.
const std::map<std::string, std::string> purposes {
    { "music", "songs, stems and mixes with a steady tempo (give --bpm): pulls loud sections down toward the quiet ones" },
    { "speech", "voice, podcasts, lectures: no tempo needed; pulls loud sentences down by up to about 20 dB" },
    { "gentle", "any material, no tempo needed: smaller cuts (up to about 12 dB) with a slow release" },
};

const EmbeddedPreset* findPreset (const std::string& name)
{
    for (std::size_t i = 0; i < embeddedPresetCount; ++i)
        if (embeddedPresets[i].name != nullptr && name == embeddedPresets[i].name)
            return &embeddedPresets[i];

    return nullptr;
}
} // namespace

juce::MemoryBlock presetState (const std::string& name)
{
    const auto* preset = findPreset (name);

    if (preset == nullptr)
        throw RenderFailure (ExitCode::badState, "unknown preset " + inQuotes (name) + " (see --list-presets)");

    return { preset->bytes, preset->size };
}

std::string presetListing()
{
    std::string text;

    for (std::size_t i = 0; i < embeddedPresetCount; ++i)
    {
        if (embeddedPresets[i].name == nullptr)
            continue;

        const std::string name = embeddedPresets[i].name;
        const auto purpose = purposes.find (name);
        // Pads the name to a ten-character column: "music" gets 5 spaces and "gentle" 4. Longer
        // names still get one space, and the test keeps the unsigned subtraction from wrapping.
        text += name + std::string (name.size() < 10 ? 10 - name.size() : 1, ' ')
            + (purpose != purposes.end() ? purpose->second : std::string()) + "\n";
    }

    return text;
}
} // namespace tidewell::render
