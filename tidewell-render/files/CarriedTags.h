#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tidewell::render
{
/** The tags of a file that travel to the finished file: text properties under TagLib's
    common names (TITLE, ARTIST, ALBUM, TRACKNUMBER, DATE, GENRE, COMMENT, ...) and the
    attached pictures. Every text here has passed `cleanTagText`, every name `isCleanTagName`. */
struct CarriedTags
{
    struct Picture
    {
        std::string mimeType, description;
        int type = 3; // ID3v2's picture type: 3 is the front cover
        std::vector<std::uint8_t> data;
    };

    std::vector<std::pair<std::string, std::vector<std::string>>> properties;
    std::vector<Picture> pictures;

    bool empty() const noexcept { return properties.empty() && pictures.empty(); }

    /** Sets a property, replacing any values it had. */
    void set (const std::string& name, const std::string& value);
};

/** Longest text and picture carried; longer ones are dropped, not cut into invalid text. */
constexpr std::size_t longestTagTextBytes = 16 * 1024;
constexpr std::size_t largestPictureBytes = 16 * 1024 * 1024;
constexpr std::size_t mostTagValues = 64;

/** The text as valid UTF-8 without control characters (line breaks and tabs kept as
    spaces), or nothing if it is empty once cleaned or longer than longestTagTextBytes. */
std::string cleanTagText (const std::string& text);

/** A tag name is carried only if it is 1..64 printable ASCII characters. */
bool isCleanTagName (const std::string& name);
} // namespace tidewell::render
