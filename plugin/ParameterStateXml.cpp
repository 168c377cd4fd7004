/*
 * Converts the flat document from readFlatXml into a ValueTree, with attributes as properties and
 * children in document order.
 */
#include "plugin/ParameterStateXml.h"

#include "foundation/FlatXmlReader.h"
#include "plugin/ParameterLayout.h"

namespace tidewell
{
namespace
{
constexpr const char* parameterTag = "PARAM";

// Values stay strings here; no number is parsed. A name is never empty, as readName demands a
// first character, so it can form an Identifier.
juce::ValueTree makeTree (const char* type, const XmlAttributes& attributes)
{
    juce::ValueTree tree (type);

    for (const auto& [name, value] : attributes)
        tree.setProperty (juce::Identifier (juce::String::fromUTF8 (name.data(), static_cast<int> (name.size()))),
                          juce::String::fromUTF8 (value.data(), static_cast<int> (value.size())),
                          nullptr);

    return tree;
}
} // namespace

juce::ValueTree readParameterStateXml (const char* text, std::size_t length)
{
    const auto document = readFlatXml (text, length, parameterStateType, parameterTag);

    // A default-built ValueTree is invalid, which is how callers recognise failure.
    if (! document)
        return {};

    auto root = makeTree (parameterStateType, document->rootAttributes);

    for (const auto& child : document->children)
        root.appendChild (makeTree (parameterTag, child), nullptr);

    return root;
}
} // namespace tidewell
