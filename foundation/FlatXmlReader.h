#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tidewell
{
/** One element's attributes in document order, as UTF-8 text with references resolved. */
using XmlAttributes = std::vector<std::pair<std::string, std::string>>;

/** A document of the flat shape the plug-in writes: a root element holding a list of empty
    elements, all with attributes only. */
struct FlatXmlDocument
{
    XmlAttributes rootAttributes;
    std::vector<XmlAttributes> children;
};

/** Reads XML text of exactly that shape, for files and blobs that come from outside.

    Accepted: an optional byte-order mark and XML declaration, one element named rootTag
    holding only empty elements named childTag, white space between them, attribute values
    with the five named character entities and numeric character references, well-formed
    UTF-8 and only characters XML allows. Anything else (comments, processing instructions,
    text, other elements, a document type, duplicate attributes) yields nothing. It never
    reads past the given bytes, never recurses and runs in time linear in their length. */
std::optional<FlatXmlDocument> readFlatXml (const char* text, std::size_t length,
                                            const char* rootTag, const char* childTag);
} // namespace tidewell
