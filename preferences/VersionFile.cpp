/*
 * Turns downloaded bytes into text, picks out the release lines and compares each with the current
 * version until one is newer. A file without release lines gives false.
 */
#include "preferences/VersionFile.h"

#include "foundation/PluginIdentity.h"
#include "foundation/Utf8Text.h"
#include "preferences/VersionCompare.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace tidewell
{
juce::String decodeVersionFile (const void* bytes, size_t size)
{
    // Not the framework's own guess at the encoding: it lets some malformed UTF-8 through,
    // and decoding that later yields a zero that cuts the text short.
    auto* text = static_cast<const unsigned char*> (bytes);

    if (text == nullptr || size == 0)
        return {};

    constexpr unsigned char byteOrderMark[] = { 0xEF, 0xBB, 0xBF };

    // Left in, the mark would become the first character, and a release line at the top would no
    // longer start with the prefix.
    if (size >= 3 && std::equal (text, text + 3, byteOrderMark))
    {
        text += 3;
        size -= 3;
    }

    constexpr std::uint32_t replacementCharacter = 0xFFFD;
    // Decided for the whole text: one stray 0xFF makes a well-formed C3 A9 elsewhere read as two
    // characters, while ASCII lines stay as they are.
    const auto isUtf8 = isValidUtf8 (text, size);
    std::string utf8;
    utf8.reserve (size);

    for (size_t i = 0; i < size; ++i)
    {
        if (text[i] == 0)
            appendUtf8 (utf8, replacementCharacter);
        else if (isUtf8 || text[i] < 0x80)
            utf8.push_back (static_cast<char> (text[i]));
        else
            appendUtf8 (utf8, text[i]); // Latin-1: the byte is the code point
    }

    return juce::String::fromUTF8 (utf8.data(), static_cast<int> (utf8.size()));
}

juce::StringArray findReleaseVersions (const juce::String& versionFileText)
{
    const auto releaseLinePrefix = juce::String (productName) + ":";
    juce::StringArray versions;

    // A line with nothing after the colon adds an empty text, which isNewerVersion does not count
    // as newer.
    for (const auto& line : juce::StringArray::fromLines (versionFileText))
        if (line.startsWith (releaseLinePrefix))
            versions.add (line.substring (releaseLinePrefix.length()).trim());

    return versions;
}

bool listsNewerRelease (const juce::String& versionFileText, const juce::String& currentVersion)
{
    for (const auto& version : findReleaseVersions (versionFileText))
        if (isNewerVersion (version, currentVersion))
            return true;

    return false;
}
} // namespace tidewell
