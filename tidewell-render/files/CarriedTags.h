#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tidewell::render
{
/** The tags of a file that travel to the finished file: text properties under TagLib's
    common names (TITLE, ARTIST, ALBUM, TRACKNUMBER, DATE, GENRE, COMMENT, ...), the attached
    pictures and the chapters. Every text here has passed `cleanTagText`, every name
    `isCleanTagName`; the chapters are in order of time, one to a start, at most mostChapters. */
struct CarriedTags
{
    struct Picture
    {
        std::string mimeType, description;
        int type = 3; // ID3v2's picture type: 3 is the front cover
        std::vector<std::uint8_t> data;
    };

    struct Chapter
    {
        std::int64_t startMs = 0; // from the start of the file, which leveling does not move
        std::string title;
    };

    std::vector<std::pair<std::string, std::vector<std::string>>> properties;
    std::vector<Picture> pictures;
    std::vector<Chapter> chapters;
    std::int64_t lengthMs = 0; // where the last chapter ends; 0 if not known

    bool empty() const noexcept { return properties.empty() && pictures.empty() && chapters.empty(); }

    /** Sets a property, replacing any values it had. */
    void set (const std::string& name, const std::string& value);

    /** Drops the chapters that start at or past `fileLengthMs` and ends the last one there. */
    void keepChaptersWithin (std::int64_t fileLengthMs);
};

/** Longest text and picture carried; longer ones are dropped, not cut into invalid text. */
constexpr std::size_t longestTagTextBytes = 16 * 1024;
constexpr std::size_t largestPictureBytes = 16 * 1024 * 1024;
constexpr std::size_t mostTagValues = 64;
constexpr std::size_t mostChapters = 1000; // what the CHAPTERxxx comments can number
constexpr std::size_t longestChapterTitleBytes = 1024;

/** The text as valid UTF-8 without control characters (line breaks and tabs kept as
    spaces), or nothing if it is empty once cleaned or longer than longestTagTextBytes. */
std::string cleanTagText (const std::string& text);

/** A tag name is carried only if it is 1..64 printable ASCII characters. */
bool isCleanTagName (const std::string& name);

/** Chapters as a file gave them, in any order: those at negative times or past a day are
    dropped, titles cleaned (a title longer than longestChapterTitleBytes is dropped, the
    chapter kept), the rest sorted by time, one to a start and at most mostChapters. */
std::vector<CarriedTags::Chapter> cleanChapters (std::vector<CarriedTags::Chapter> chapters);

/** A CHAPTERxxx comment's start time, "H:MM:SS.sss" (the fraction optional, "-->" and an end
    time after it ignored), in milliseconds; nothing if the text is not one. */
std::optional<std::int64_t> chapterTimeMs (const std::string& text);

/** The start time as a CHAPTERxxx comment writes it: "HH:MM:SS.mmm". */
std::string chapterTimeText (std::int64_t ms);

/** Whether a comment's name is one of the CHAPTERxxx fields, which travel as chapters. */
bool isChapterFieldName (const std::string& name);
} // namespace tidewell::render
