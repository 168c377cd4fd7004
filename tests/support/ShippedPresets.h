#pragma once

#include "foundation/PresetText.h"
#include "foundation/SettingText.h"
#include "tests/support/ReferenceParameters.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace tidewell::test
{
/** A preset file of presets/ as the hosts' presets must reproduce it: every one of the
    parameters, at the file's value where it gives one and at the default elsewhere. */
struct ShippedPreset
{
    std::string name, purpose;
    std::map<std::string, float> values; // by parameter ID, all of them
};

/** Reads every presets/NAME.preset in the folder, sorted by name, through tidewell-render's
    reader; a key that is not a parameter ID throws. */
inline std::vector<ShippedPreset> shippedPresets (const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> files;

    for (const auto& entry : std::filesystem::directory_iterator (folder))
        if (entry.path().extension() == ".preset")
            files.push_back (entry.path());

    std::sort (files.begin(), files.end());
    std::vector<ShippedPreset> presets;

    for (const auto& file : files)
    {
        std::ifstream stream (file, std::ios::binary);
        const std::string text ((std::istreambuf_iterator<char> (stream)), std::istreambuf_iterator<char>());
        const auto name = file.stem().string();
        const auto preset = render::readPresetText (name, text);

        ShippedPreset shipped { name, preset.purpose, {} };

        for (const auto& parameter : referenceParameters)
            shipped.values[parameter.id] = parameter.defaultValue;

        preset.applyEach (name, [&] (const std::string& line) {
            const auto [key, value] = render::splitSetting (line);
            const auto* parameter = std::find_if (referenceParameters.begin(), referenceParameters.end(), [&] (const auto& p) { return key == p.id; });

            if (parameter == referenceParameters.end())
                throw std::invalid_argument (name + ": " + key + " is not a parameter ID");

            shipped.values[key] = parameter->isToggle ? render::parseToggleValue (key, value) : render::parseKnobValue (key, value);
        });

        presets.push_back (shipped);
    }

    return presets;
}

/** The name a host lists a preset by: its file name with the first letter capitalised. */
inline std::string hostLabel (std::string name)
{
    if (! name.empty() && name.front() >= 'a' && name.front() <= 'z')
        name.front() = static_cast<char> (name.front() - 'a' + 'A');

    return name;
}
} // namespace tidewell::test
