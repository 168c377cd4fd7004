#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <cstddef>

namespace tidewell
{
/** Reads the XML text of a saved parameter state into a "PARAMETERS" tree.

    Project files are outside input, so this is a strict reader that accepts only the shape
    the plug-in itself writes: an optional XML declaration, one root element holding empty
    "PARAM" elements with attributes, the five named character entities and numeric
    character references, well-formed UTF-8. Anything else yields an invalid tree. It never
    reads past the given bytes, never recurses and runs in time linear in their length. */
juce::ValueTree readParameterStateXml (const char* text, std::size_t length);
} // namespace tidewell
