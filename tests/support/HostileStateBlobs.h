#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tidewell::test
{
/** A state blob as the plug-in writes it: "VC2!", a stored length (little-endian), the XML
    text and, unless told otherwise, the terminating zero. */
inline std::vector<std::uint8_t> stateBlobWithXml (const std::string& xml, std::uint32_t storedLength, bool terminate = true)
{
    std::vector<std::uint8_t> blob { 'V', 'C', '2', '!' };

    for (int i = 0; i < 4; ++i)
        blob.push_back (static_cast<std::uint8_t> (storedLength >> (8 * i)));

    blob.insert (blob.end(), xml.begin(), xml.end());

    if (terminate)
        blob.push_back (0);

    return blob;
}

inline std::vector<std::uint8_t> stateBlobWithXml (const std::string& xml)
{
    return stateBlobWithXml (xml, static_cast<std::uint32_t> (xml.size()));
}

struct HostileStateBlob
{
    const char* name;
    std::vector<std::uint8_t> bytes;
};

/** Damaged and hostile state blobs, each of which a host may hand over from a project file:
    none may change a setting, hang or crash. */
inline std::vector<HostileStateBlob> hostileStateBlobs()
{
    const std::string goodXml = R"(<?xml version="1.0" encoding="UTF-8"?><PARAMETERS><PARAM id="level" value="0.9"/></PARAMETERS>)";
    auto wrongMagic = stateBlobWithXml (goodXml);
    wrongMagic[0] = 'X';

    return {
        { "empty", {} },
        { "header only", { 'V', 'C', '2', '!', 0, 0, 0, 0 } },
        { "wrong magic", wrongMagic },
        { "zero length", stateBlobWithXml (goodXml, 0) },
        { "negative length", stateBlobWithXml (goodXml, static_cast<std::uint32_t> (-5)) },
        { "truncated text", stateBlobWithXml (goodXml.substr (0, goodXml.size() / 2)) },
        { "other root", stateBlobWithXml (R"(<OTHER><PARAM id="level" value="0.9"/></OTHER>)") },
        { "not xml", stateBlobWithXml ("level=0.9") },
        { "text inside the root", stateBlobWithXml (R"(<PARAMETERS>x<PARAM id="level" value="0.9"/></PARAMETERS>)") },
        { "nested element", stateBlobWithXml (R"(<PARAMETERS><PARAM id="level" value="0.9"><X/></PARAM></PARAMETERS>)") },
        { "unknown entity", stateBlobWithXml (R"(<PARAMETERS><PARAM id="level" value="&nine;"/></PARAMETERS>)") },
        { "duplicate attribute", stateBlobWithXml (R"(<PARAMETERS><PARAM id="level" id="mix" value="0.9"/></PARAMETERS>)") },
        { "comment", stateBlobWithXml (R"(<PARAMETERS><!-- x --><PARAM id="level" value="0.9"/></PARAMETERS>)") },
        { "two roots", stateBlobWithXml (R"(<PARAMETERS/><PARAMETERS/>)") },
        // Malformed UTF-8 right before the terminator: the framework's parser reads past its buffer here.
        { "malformed utf-8", { 'V', 'C', '2', '!', 6, 0, 0, 0, '<', 'a', '>', 'x', 0xFF, 0 } },
        // A processing instruction inside an element: the framework's parser never returns here.
        { "processing instruction", { 'V', 'C', '2', '!', 14, 0, 0, 0, '<', 'a', '>', '<', '?', 'x', '?', '>', 't', '<', '/', 'a', '>', 0 } },
        { "overlong utf-8", stateBlobWithXml ("<PARAMETERS><PARAM id=\"\xC0\xAF\" value=\"0.9\"/></PARAMETERS>") },
        { "surrogate reference", stateBlobWithXml (R"(<PARAMETERS><PARAM id="&#xD800;" value="0.9"/></PARAMETERS>)") },
    };
}
} // namespace tidewell::test
