#pragma once

#include <cstdint>
#include <string>
#include <utility>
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
        // Cut short: the stored length runs past the data.
        { "stored length past the data", stateBlobWithXml (goodXml, static_cast<std::uint32_t> (goodXml.size() + 40)) },
        { "zero byte inside the text", stateBlobWithXml (goodXml + std::string (1, '\0') + "<X/>") },
        // Well-formed, but no number for any parameter: nothing to restore.
        { "empty parameters", stateBlobWithXml ("<PARAMETERS/>") },
        { "only unknown ids", stateBlobWithXml (R"(<PARAMETERS><PARAM id="levels" value="0.9"/><PARAM id="" value="0.1"/></PARAMETERS>)") },
        { "no value readable", stateBlobWithXml (R"(<PARAMETERS><PARAM id="level" value="+nan"/><PARAM id="mix"/><PARAM id="lag" value="abc"/></PARAMETERS>)") },
    };
}

/** Texts a project file may hold as a parameter's value that are not a finite number, each
    spelled as the framework's number reader takes it for NaN, infinity or a silent 0: every
    one must leave its parameter where it was. */
inline std::vector<std::string> unreadableValueTexts()
{
    return { "nan", "NaN", "+nan", "+NaN", "+nan(1)", " +nan", "-nan", "nan(0x7ff)", "inf", "+inf", "-inf",
             "+Infinity", " \t+inf", "1e999", "-1e999", "+1e999", "1e99999999999", "abc", "", " ", "0.5x",
             "0x1p-1", "1,5", "--1", "+-1", ".", "e5", "1e", "0.5 0.5" };
}

struct HostileStateContent
{
    std::string name;
    std::vector<std::uint8_t> bytes;
    /** The values it sets; every other parameter keeps its default. */
    std::vector<std::pair<const char*, float>> values;
};

/** Intact states with hostile contents, for a fresh instance: only the values listed may
    change, and the state saved afterwards must be the plug-in's own, no larger than a
    fresh one. */
inline std::vector<HostileStateContent> hostileStateContents()
{
    const auto param = [] (const std::string& id, const std::string& value) {
        return "<PARAM id=\"" + id + "\" value=\"" + value + "\"/>";
    };
    const auto state = [] (const std::string& body) { return stateBlobWithXml ("<PARAMETERS>" + body + "</PARAMETERS>"); };

    std::vector<HostileStateContent> cases;

    for (const auto& text : unreadableValueTexts())
        cases.push_back ({ "mix=\"" + text + "\"", state (param ("mix", text) + param ("level", "0.9")), { { "level", 0.9f } } });

    cases.push_back ({ "texts that are not numbers", state (param ("level", "abc") + param ("threshold", "") + param ("bypassToggleID", "3.5e38")), { { "bypassToggleID", 1.0f } } });

    std::string duplicates;

    for (int i = 0; i < 200000; ++i)
        duplicates += param ("level", "0.9");

    cases.push_back ({ "200000 duplicate entries", state (duplicates), { { "level", 0.9f } } });
    cases.push_back ({ "a 1 MB unknown id", state (param (std::string (1 << 20, 'x'), "0.5") + param ("level", "0.9")), { { "level", 0.9f } } });
    cases.push_back ({ "attributes of its own", stateBlobWithXml ("<PARAMETERS version=\"9\" junk=\"" + std::string (4096, 'j') + "\"><PARAM id=\"level\" value=\"0.9\" extra=\"1\"/></PARAMETERS>"), { { "level", 0.9f } } });
    cases.push_back ({ "values out of range", state (param ("mix", "-3") + param ("lag", "7.5") + param ("showInputToggleID", "-0")), { { "mix", 0.0f }, { "lag", 1.0f } } });
    cases.push_back ({ "numbers in other spellings", state (param ("level", "+0.9") + param ("mix", " 25e-2 ") + param ("lag", ".5")), { { "level", 0.9f }, { "mix", 0.25f }, { "lag", 0.5f } } });
    return cases;
}
} // namespace tidewell::test
