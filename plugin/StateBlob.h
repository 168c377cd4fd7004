#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace tidewell
{
/** Reads a saved parameter state: the "VC2!" header, a 32-bit little-endian text length,
    then the XML text of a "PARAMETERS" tree, read by the strict reader of
    ParameterStateXml.h. Anything else yields an invalid tree, a stored length larger than
    the data that follows included. */
juce::ValueTree readStateBlob (const void* data, int sizeInBytes);
} // namespace tidewell
