#pragma once

#include <cstddef>

namespace tidewell::render
{
/** A preset file compiled into the tool (see EmbedPresets.cmake). */
struct EmbeddedPreset
{
    const char* name;
    const unsigned char* bytes;
    std::size_t size;
};

extern const EmbeddedPreset embeddedPresets[];
extern const std::size_t embeddedPresetCount;
} // namespace tidewell::render
