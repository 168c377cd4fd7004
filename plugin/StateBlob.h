#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <cstddef>

namespace tidewell
{
/** Reads a saved parameter state: the "VC2!" header, a 32-bit little-endian text length,
    then the XML text of a "PARAMETERS" tree.

    Project files are outside input, so the text is read by a strict reader that accepts
    only the shape the plug-in itself writes (an optional XML declaration, one root element
    holding empty "PARAM" elements with attributes, the five named character entities and
    numeric character references, well-formed UTF-8). Anything else yields an invalid tree.
    The reader never reads past the given bytes and runs in time linear in their length. */
juce::ValueTree readStateBlob (const void* data, int sizeInBytes);

/** Reads just the XML text of a parameter state (no header); an invalid tree on rejection. */
juce::ValueTree readParameterStateXml (const char* text, std::size_t length);
} // namespace tidewell
