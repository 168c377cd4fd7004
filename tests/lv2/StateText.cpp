/*
 * Turns state blobs into the text form and back, cuts a blob out of a longer stored state, and
 * reads parameter values out of a blob. encodeStateText and decodeStateText mirror each other:
 * both use the one alphabet, where a character's position is its six-bit value, and both count
 * bits from the lowest bit of the first byte. blobPart works on the length held in the state's own
 * header, while parameterValuesIn searches the bytes as plain text and needs no XML parser.
 */
#include "StateText.h"

#include <algorithm>
#include <string_view>

namespace tidewell::lv2test
{
namespace
{
constexpr std::string_view alphabet = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";
constexpr std::size_t bitsPerCharacter = 6;

bool bitAt (const Bytes& bytes, std::size_t bit) { return ((bytes[bit / 8] >> (bit % 8)) & 1) != 0; }
} // namespace

// The byte 0x01 gives "1.A.": its low six bits are 1, which is 'A', and its top two bits are 0,
// which is '.'.
std::string encodeStateText (const Bytes& blob)
{
    const auto bits = blob.size() * 8;
    std::string text = std::to_string (blob.size()) + ".";

    for (std::size_t first = 0; first < bits; first += bitsPerCharacter)
    {
        unsigned value = 0;

        // The second condition ends the last character early when the bits run out, so its missing
        // high bits stay zero.
        for (std::size_t i = 0; i < bitsPerCharacter && first + i < bits; ++i)
            value |= static_cast<unsigned> (bitAt (blob, first + i)) << i;

        text += alphabet[value];
    }

    return text;
}

std::optional<Bytes> decodeStateText (const std::string& text)
{
    const auto dot = text.find ('.');

    if (dot == std::string::npos || dot == 0)
        return std::nullopt;

    Bytes blob (std::stoul (text.substr (0, dot)), 0);
    std::size_t bit = 0;

    for (const char c : text.substr (dot + 1))
    {
        const auto value = alphabet.find (c);

        if (value == std::string_view::npos)
            return std::nullopt;

        // The last character can carry bits past the blob's end: two characters hold 12 bits for a
        // one-byte blob, and the last four are dropped.
        for (std::size_t i = 0; i < bitsPerCharacter; ++i, ++bit)
            if (bit / 8 < blob.size() && ((value >> i) & 1) != 0)
                blob[bit / 8] = static_cast<std::uint8_t> (blob[bit / 8] | (1u << (bit % 8)));
    }

    return blob;
}

Bytes blobPart (const Bytes& state)
{
    constexpr std::size_t headerBytes = 8;

    if (state.size() < headerBytes)
        return state;

    std::size_t length = 0;

    // Bytes 4 to 7 hold the length, lowest byte first.
    for (std::size_t i = 0; i < 4; ++i)
        length |= static_cast<std::size_t> (state[4 + i]) << (8 * i);

    // The extra byte is the zero that closes the blob, so a length of 20 keeps 29 bytes. The
    // minimum stops a length larger than the state from reading past its end.
    return Bytes (state.begin(), state.begin() + static_cast<long> (std::min (state.size(), headerBytes + length + 1)));
}

std::map<std::string, std::string> parameterValuesIn (const Bytes& blob)
{
    const std::string text (blob.begin(), blob.end());
    std::map<std::string, std::string> values;

    // The leading space in the needle keeps "id" from matching the tail of a longer attribute
    // name, and the check against end rejects a match that belongs to a later element.
    const auto attribute = [&text] (std::size_t element, std::size_t end, std::string_view name) -> std::optional<std::string> {
        std::string needle (1, ' ');
        needle.append (name).append ("=\"");
        const auto at = text.find (needle, element);

        if (at == std::string::npos || at > end)
            return std::nullopt;

        // Three more characters than the name are skipped: the space, the equals sign and the
        // opening quote.
        const auto start = at + name.size() + 3;
        return text.substr (start, text.find ('"', start) - start);
    };

    for (auto element = text.find ("<PARAM "); element != std::string::npos; element = text.find ("<PARAM ", element + 1))
    {
        const auto end = text.find ('>', element);
        const auto id = attribute (element, end, "id");
        const auto value = attribute (element, end, "value");

        if (id && value)
            values[*id] = *value;
    }

    return values;
}
} // namespace tidewell::lv2test
