/*
 * Validates UTF-8, encodes single code points and tells which ones XML allows. The validator walks
 * the bytes one sequence at a time, rebuilding each code point to judge it by value; the encoder
 * uses the same bit layout in reverse and checks nothing itself.
 */
#include "foundation/Utf8Text.h"

namespace tidewell
{
bool isValidUtf8 (const unsigned char* text, std::size_t length)
{
    std::size_t i = 0;

    while (i < length)
    {
        const auto lead = text[i];

        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        // The lead byte's top bits give the length. A stray continuation byte (0x80 to 0xBF) or
        // 0xF8 and above matches no pattern and fails.
        int continuationBytes = 0;
        std::uint32_t codePoint = 0;
        std::uint32_t smallest = 0;

        if ((lead & 0xE0) == 0xC0)
        {
            continuationBytes = 1;
            codePoint = lead & 0x1Fu;
            smallest = 0x80;
        }
        else if ((lead & 0xF0) == 0xE0)
        {
            continuationBytes = 2;
            codePoint = lead & 0x0Fu;
            smallest = 0x800;
        }
        else if ((lead & 0xF8) == 0xF0)
        {
            continuationBytes = 3;
            codePoint = lead & 0x07u;
            smallest = 0x10000;
        }
        else
            return false;

        // i is below length, so the subtraction cannot wrap. A three-byte lead with two bytes
        // left, itself included, gives 2 <= 2 and fails.
        if (length - i <= static_cast<std::size_t> (continuationBytes))
            return false;

        for (int k = 1; k <= continuationBytes; ++k)
        {
            const auto next = text[i + static_cast<std::size_t> (k)];

            if ((next & 0xC0) != 0x80)
                return false;

            // Six more bits per byte: E2 82 AC goes from 0x2 to 0x82 to 0x20AC, the euro sign.
            codePoint = (codePoint << 6) | (next & 0x3Fu);
        }

        const bool isSurrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;

        // The smallest value catches overlong forms: C0 80 decodes to 0, below 0x80. Leads F5 to
        // F7 pass the pattern above but exceed 0x10FFFF here.
        if (codePoint < smallest || codePoint > 0x10FFFF || isSurrogate)
            return false;

        i += static_cast<std::size_t> (continuationBytes) + 1;
    }

    return true;
}

bool isXmlCharacter (std::uint32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD
        || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// The caller must pass a valid code point, as a surrogate would be encoded like any other value.
// U+00E9 becomes C3 A9: 0xC0 | 3, then 0x80 | 0x29.
void appendUtf8 (std::string& out, std::uint32_t c)
{
    if (c < 0x80)
    {
        out += static_cast<char> (c);
    }
    else if (c < 0x800)
    {
        out += static_cast<char> (0xC0 | (c >> 6));
        out += static_cast<char> (0x80 | (c & 0x3F));
    }
    else if (c < 0x10000)
    {
        out += static_cast<char> (0xE0 | (c >> 12));
        out += static_cast<char> (0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char> (0x80 | (c & 0x3F));
    }
    else
    {
        out += static_cast<char> (0xF0 | (c >> 18));
        out += static_cast<char> (0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char> (0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char> (0x80 | (c & 0x3F));
    }
}
} // namespace tidewell
