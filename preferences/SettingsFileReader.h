#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace tidewell
{
/** The largest settings file that is read at all; the plug-in's own is a few hundred bytes. */
inline constexpr std::int64_t maxSettingsFileBytes = 64 * 1024;

/** The keys and values of settings text in the shape the plug-in writes (the framework's
    XML form of a properties file): an optional XML declaration, a "PROPERTIES" element
    holding empty "VALUE" elements, each with exactly a non-empty "name" and a "val"
    attribute. Later keys replace earlier ones, as the framework's loader does. Nothing
    when the text has any other shape, so that the framework's XML parser, which is not
    safe on hostile text, only ever sees what this accepts. */
std::optional<juce::StringPairArray> readSettingsText (const char* text, std::size_t length);

/** The keys and values of a settings file: none when it does not exist, nothing when it
    cannot be read, is larger than maxSettingsFileBytes or is not in the plug-in's shape. */
std::optional<juce::StringPairArray> readSettingsFile (const juce::File& file);
} // namespace tidewell
