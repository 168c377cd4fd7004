/*
 * Turns the settings file into key and value pairs, or nullopt when it departs from the one
 * accepted shape. readSettingsFile bounds the size and loads the bytes, then readSettingsText has
 * readFlatXml split them and vets each element before storing it. One bad entry rejects the whole
 * file, which openPluginSettingsFile answers by deleting it and readPluginSettingsOnDisk by
 * returning no stored values.
 */
#include "preferences/SettingsFileReader.h"

#include "foundation/FlatXmlReader.h"

#include <string>

namespace tidewell
{
namespace
{
constexpr const char* fileTag = "PROPERTIES";
constexpr const char* valueTag = "VALUE";
constexpr const char* nameAttribute = "name";
constexpr const char* valueAttribute = "val";

const std::string* findAttribute (const XmlAttributes& attributes, const char* name)
{
    for (const auto& attribute : attributes)
        if (attribute.first == name)
            return &attribute.second;

    return nullptr;
}

juce::String fromUtf8 (const std::string& text)
{
    return juce::String::fromUTF8 (text.data(), static_cast<int> (text.size()));
}
} // namespace

std::optional<juce::StringPairArray> readSettingsText (const char* text, std::size_t length)
{
    const auto document = readFlatXml (text, length, fileTag, valueTag);

    if (! document || ! document->rootAttributes.empty())
        return std::nullopt;

    juce::StringPairArray values (false);

    for (const auto& attributes : document->children)
    {
        const auto* name = findAttribute (attributes, nameAttribute);
        const auto* value = findAttribute (attributes, valueAttribute);

        // When saving, the framework parses every value as XML to decide how to store it,
        // so a value holding "<" would reach its parser on the next change.
        if (attributes.size() != 2 || name == nullptr || name->empty() || value == nullptr
            || value->find ('<') != std::string::npos)
            return std::nullopt;

        // A name repeated in a later element replaces the earlier value.
        values.set (fromUtf8 (*name), fromUtf8 (*value));
    }

    return values;
}

std::optional<juce::StringPairArray> readSettingsFile (const juce::File& file)
{
    // A missing file counts as valid and empty, so nullopt is left to mean present but unusable.
    if (! file.exists())
        return juce::StringPairArray (false);

    if (file.isDirectory() || file.getSize() > maxSettingsFileBytes)
        return std::nullopt;

    juce::MemoryBlock bytes;

    // The size is checked again on the loaded bytes, since the file can grow after getSize() was
    // read.
    if (! file.loadFileAsData (bytes) || bytes.getSize() > static_cast<std::size_t> (maxSettingsFileBytes))
        return std::nullopt;

    return readSettingsText (static_cast<const char*> (bytes.getData()), bytes.getSize());
}
} // namespace tidewell
