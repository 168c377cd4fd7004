#include "tidewell-render/files/CarriedTags.h"

#include <algorithm>

namespace tidewell::render
{
namespace
{
constexpr std::size_t longestTagNameBytes = 64;

/** The length of the valid UTF-8 sequence starting at `text[i]` (0: not valid), and its code point. */
std::size_t sequenceAt (const std::string& text, std::size_t i, char32_t& codePoint)
{
    const auto byte = [&] (std::size_t k) { return static_cast<unsigned char> (text[k]); };
    const auto lead = byte (i);
    std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2
        : (lead >> 4) == 0xe                                  ? 3
        : (lead >> 3) == 0x1e                                 ? 4
                                                              : 0;

    if (length == 0 || i + length > text.size())
        return 0;

    codePoint = length == 1 ? lead : length == 2 ? (lead & 0x1fu)
        : length == 3                            ? (lead & 0x0fu)
                                                 : (lead & 0x07u);

    for (std::size_t k = 1; k < length; ++k)
    {
        if ((byte (i + k) & 0xc0) != 0x80)
            return 0;

        codePoint = (codePoint << 6) | (byte (i + k) & 0x3fu);
    }

    // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
    constexpr char32_t smallest[] = { 0, 0, 0x80, 0x800, 0x10000 };

    if (codePoint < smallest[length] || (codePoint >= 0xd800 && codePoint <= 0xdfff) || codePoint > 0x10ffff)
        return 0;

    return length;
}
} // namespace

void CarriedTags::set (const std::string& name, const std::string& value)
{
    const auto found = std::find_if (properties.begin(), properties.end(), [&] (const auto& entry) { return entry.first == name; });

    if (found != properties.end())
        found->second = { value };
    else
        properties.push_back ({ name, { value } });
}

std::string cleanTagText (const std::string& text)
{
    if (text.size() > longestTagTextBytes)
        return {};

    std::string clean;
    clean.reserve (text.size());

    for (std::size_t i = 0; i < text.size();)
    {
        char32_t codePoint = 0;
        const auto length = sequenceAt (text, i, codePoint);

        if (length == 0)
        {
            ++i; // a stray byte is dropped
            continue;
        }

        const bool isControl = codePoint < 0x20 || codePoint == 0x7f || (codePoint >= 0x80 && codePoint < 0xa0);
        const bool isBreak = codePoint == '\n' || codePoint == '\r' || codePoint == '\t';

        if (isBreak)
            clean.push_back (' ');
        else if (! isControl && codePoint != 0x2028 && codePoint != 0x2029 && codePoint != 0xfeff)
            clean.append (text, i, length);

        i += length;
    }

    while (! clean.empty() && clean.back() == ' ')
        clean.pop_back();

    return clean;
}

bool isCleanTagName (const std::string& name)
{
    return ! name.empty() && name.size() <= longestTagNameBytes
        && std::all_of (name.begin(), name.end(), [] (char c) { return c > 0x20 && c < 0x7f && c != '='; });
}
} // namespace tidewell::render
