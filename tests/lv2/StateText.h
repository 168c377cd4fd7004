#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tidewell::lv2test
{
using Bytes = std::vector<std::uint8_t>;

/** The text the plug-in stores under its LV2 state key: the state blob in the framework's
    text form of a byte block, "<byte count>.<data>", six bits a character, low bits first,
    from the alphabet ".A-Za-z0-9+". Written here from that description, so the tests check
    the plug-in against it rather than against the framework's own code. */
std::string encodeStateText (const Bytes& blob);
std::optional<Bytes> decodeStateText (const std::string& text);

/** The blob alone, without what follows it: the VST3 wrapper appends a private block of its
    own to the blob in the state it stores, which tidewell-render's state files keep. */
Bytes blobPart (const Bytes& state);

/** Every PARAM element's id and value attribute, as written in a blob the plug-in made. */
std::map<std::string, std::string> parameterValuesIn (const Bytes& blob);
} // namespace tidewell::lv2test
