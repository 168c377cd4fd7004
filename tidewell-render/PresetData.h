#pragma once

#include <cstddef>
#include <string_view>

namespace tidewell::render
{
/** A preset file's text compiled into the tool (see EmbedPresets.cmake and PresetText.h). */
struct EmbeddedPreset
{
    const char* name;
    std::string_view text;
};

extern const EmbeddedPreset embeddedPresets[];
extern const std::size_t embeddedPresetCount;
} // namespace tidewell::render
