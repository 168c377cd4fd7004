#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tidewell
{
/** True when the bytes are well-formed UTF-8: no overlong forms, surrogates or code points
    above U+10FFFF, and no sequence cut off at the end. */
bool isValidUtf8 (const unsigned char* text, std::size_t length);

/** True for the code points that XML 1.0 allows in a document. */
bool isXmlCharacter (std::uint32_t codePoint);

/** Appends a valid code point to the string, encoded as UTF-8. */
void appendUtf8 (std::string& out, std::uint32_t codePoint);
} // namespace tidewell
