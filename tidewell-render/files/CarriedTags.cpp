/*
 * Cleans the text, names and chapters that a file's tags bring along, and converts chapter times
 * between text and milliseconds. Tag text and chapter titles pass through one UTF-8 check that
 * drops bad bytes and control characters. Chapters are filtered first, then sorted, then thinned
 * to one per start and cut to the limit, and each of these steps relies on the one before.
 */
#include "tidewell-render/files/CarriedTags.h"

#include <algorithm>
#include <cstdio>

namespace tidewell::render
{
namespace
{
constexpr std::size_t longestTagNameBytes = 64;

/** The length of the valid UTF-8 sequence starting at `text[i]` (0: not valid), and its code point. */
std::size_t sequenceAt (const std::string& text, std::size_t i, char32_t& codePoint)
{
    // Unsigned, because a plain char may be negative from 0x80 up and would then fail the tests on
    // its leading bits.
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

    // Each further byte adds six bits: 0xC3 0xA9 starts with 3, and 3 * 64 + 0x29 = 233, which is
    // U+00E9.
    for (std::size_t k = 1; k < length; ++k)
    {
        if ((byte (i + k) & 0xc0) != 0x80)
            return 0;

        codePoint = (codePoint << 6) | (byte (i + k) & 0x3fu);
    }

    // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
    constexpr char32_t smallest[] = { 0, 0, 0x80, 0x800, 0x10000 };

    // `smallest` is indexed by length. 0xC0 0xAF decodes to 0x2F in two bytes, below 0x80, and is
    // refused.
    if (codePoint < smallest[length] || (codePoint >= 0xd800 && codePoint <= 0xdfff) || codePoint > 0x10ffff)
        return 0;

    return length;
}
} // namespace

// Names are compared exactly, case included, and a replaced property keeps its place in the list.
// Nothing is cleaned here, so name and value have to be clean already.
void CarriedTags::set (const std::string& name, const std::string& value)
{
    const auto found = std::find_if (properties.begin(), properties.end(), [&] (const auto& entry) { return entry.first == name; });

    if (found != properties.end())
        found->second = { value };
    else
        properties.push_back ({ name, { value } });
}

// The limit applies to the text as given, before cleaning. Leading spaces stay, trailing ones go,
// so a text of line breaks alone comes out empty.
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

        // Tested before isControl, which is true for line breaks and tabs as well and would drop
        // them, joining the words on either side.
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

void CarriedTags::keepChaptersWithin (std::int64_t fileLengthMs)
{
    // With a length of 60000 ms a chapter at 59999 stays and one at 60000 goes.
    chapters.erase (std::remove_if (chapters.begin(), chapters.end(), [&] (const Chapter& c) { return c.startMs >= fileLengthMs; }), chapters.end());
    lengthMs = fileLengthMs;
}

std::vector<CarriedTags::Chapter> cleanChapters (std::vector<CarriedTags::Chapter> chapters)
{
    constexpr std::int64_t dayMs = 24 * 3600 * 1000;
    std::vector<CarriedTags::Chapter> clean;

    for (auto& chapter : chapters)
    {
        if (chapter.startMs < 0 || chapter.startMs >= dayMs)
            continue;

        // This limit is tighter than cleanTagText's own, so it has to be tested here.
        chapter.title = chapter.title.size() > longestChapterTitleBytes ? std::string() : cleanTagText (chapter.title);
        clean.push_back (std::move (chapter));
    }

    // In order of time, and at one instant in the file's order (std::stable_sort's buffer is
    // deprecated under clang 22's checks of this library).
    std::vector<std::size_t> order (clean.size());

    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;

    // The index breaks ties, which makes the result stable. Starts 5000, 0, 5000 give the order 1,
    // 0, 2, and of the two at 5000 the one with index 0 stays.
    std::sort (order.begin(), order.end(), [&] (std::size_t a, std::size_t b) { return clean[a].startMs != clean[b].startMs ? clean[a].startMs < clean[b].startMs : a < b; });
    std::vector<CarriedTags::Chapter> sorted;
    sorted.reserve (clean.size());

    for (const auto i : order)
        sorted.push_back (std::move (clean[i]));

    clean = std::move (sorted);

    // Two chapters at one instant are one place to skip to: the first named is kept.
    clean.erase (std::unique (clean.begin(), clean.end(), [] (const auto& a, const auto& b) { return a.startMs == b.startMs; }), clean.end());

    // Cut only after sorting, so the chapters lost are the latest ones.
    if (clean.size() > mostChapters)
        clean.resize (mostChapters);

    return clean;
}

// Reads from left to right with `i` as the shared position; each part has to be followed by its
// separator. "1:02:03.5" gives 3723 seconds, so 3723000 + 500 = 3723500 ms.
std::optional<std::int64_t> chapterTimeMs (const std::string& text)
{
    std::size_t i = 0;

    // Up to `most` digits (at least one) as a number.
    const auto number = [&] (std::size_t most) -> std::optional<std::int64_t> {
        std::int64_t value = 0;
        std::size_t digits = 0;

        for (; i < text.size() && digits < most && text[i] >= '0' && text[i] <= '9'; ++i, ++digits)
            value = value * 10 + (text[i] - '0');

        return digits > 0 ? std::optional<std::int64_t> (value) : std::nullopt;
    };

    const auto hours = number (3);

    // The length is tested before text[i++], which also steps past the colon.
    if (! hours || i >= text.size() || text[i++] != ':')
        return std::nullopt;

    const auto minutes = number (2);

    if (! minutes || *minutes > 59 || i >= text.size() || text[i++] != ':')
        return std::nullopt;

    const auto seconds = number (2);

    if (! seconds || *seconds > 59)
        return std::nullopt;

    std::int64_t ms = ((*hours * 60 + *minutes) * 60 + *seconds) * 1000;

    if (i < text.size() && text[i] == '.')
    {
        ++i;
        // The scale runs 100, 10, 1 and then 0, so ".25" adds 200 + 50 and a fourth decimal adds
        // nothing.
        std::int64_t scale = 100;
        std::size_t digits = 0;

        // Milliseconds from the first three decimals, the rest read and passed over.
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 9; ++i, ++digits, scale /= 10)
            ms += (text[i] - '0') * scale;

        if (digits == 0)
            return std::nullopt;
    }

    // The arrow has to follow the time directly; anything else left over, a tenth decimal
    // included, makes the text invalid.
    if (i != text.size() && text.compare (i, 3, "-->") != 0)
        return std::nullopt;

    return ms;
}

// Expects a time of 0 or more: 3723500 gives "01:02:03.500". Hours are not wrapped, so they grow
// past two digits from 100 on.
std::string chapterTimeText (std::int64_t ms)
{
    char text[32];
    std::snprintf (text, sizeof (text), "%02lld:%02lld:%02lld.%03lld", static_cast<long long> (ms / 3600000), static_cast<long long> (ms / 60000 % 60),
                   static_cast<long long> (ms / 1000 % 60), static_cast<long long> (ms % 1000));
    return text;
}

// One digit after CHAPTER is enough, so CHAPTER001NAME matches as well as CHAPTER001, while
// CHAPTERS does not.
bool isChapterFieldName (const std::string& name)
{
    return name.size() >= 8 && name.compare (0, 7, "CHAPTER") == 0 && name[7] >= '0' && name[7] <= '9';
}

bool isCleanTagName (const std::string& name)
{
    // Spaces are refused too, and so is '=', which ends the name in a Vorbis comment. Bytes from
    // 0x80 up fail one of the two bounds whether char is signed or not.
    return ! name.empty() && name.size() <= longestTagNameBytes
        && std::all_of (name.begin(), name.end(), [] (char c) { return c > 0x20 && c < 0x7f && c != '='; });
}
} // namespace tidewell::render
