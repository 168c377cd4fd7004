#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <cstddef>

namespace tidewell
{
/** Reads the XML text of a saved parameter state into a "PARAMETERS" tree.

    Project files are outside input, so only the shape the plug-in itself writes is accepted
    (see FlatXmlReader.h): one "PARAMETERS" element holding empty "PARAM" elements with
    attributes. Anything else yields an invalid tree. */
juce::ValueTree readParameterStateXml (const char* text, std::size_t length);
} // namespace tidewell
