/*
 * Checks a text's size prefix against the length and alphabet of its data, without decoding or
 * allocating anything.
 */
#include "plugin/lv2/FrameworkStateText.h"

#include <cstring>
#include <string_view>

namespace tidewell::lv2
{
namespace
{
// A saved state is a few kilobytes; this leaves room for any future one.
constexpr std::size_t maxSizeDigits = 7;
constexpr std::string_view dataCharacters = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";
constexpr std::size_t bitsPerCharacter = 6;

bool allDigits (std::string_view text) noexcept
{
    return text.find_first_not_of ("0123456789") == std::string_view::npos;
}
} // namespace

bool isSafeForFrameworkStateReader (const void* value, std::size_t size) noexcept
{
    if (value == nullptr)
        return true;

    // The reader stops at the first zero byte.
    const auto* bytes = static_cast<const char*> (value);
    // strnlen keeps the scan within size when the value has no terminator.
    const std::string_view text (bytes, strnlen (bytes, size));
    const auto dot = text.find ('.');

    if (dot == std::string_view::npos)
        return true;

    const auto sizeText = text.substr (0, dot);
    // Only the first dot separates; later ones count as data characters.
    const auto data = text.substr (dot + 1);

    if (sizeText.empty() || sizeText.size() > maxSizeDigits || ! allDigits (sizeText))
        return false;

    // With at most seven digits, neither this sum nor the bit count below can overflow, even in a
    // 32-bit size_t.
    std::size_t byteCount = 0;

    for (const char digit : sizeText)
        byteCount = byteCount * 10 + static_cast<std::size_t> (digit - '0');

    // Rounds up to whole characters: 4 bytes are 32 bits, and (32 + 5) / 6 gives 6 characters.
    const auto expectedCharacters = (byteCount * 8 + bitsPerCharacter - 1) / bitsPerCharacter;
    return data.size() == expectedCharacters && data.find_first_not_of (dataCharacters) == std::string_view::npos;
}
} // namespace tidewell::lv2
