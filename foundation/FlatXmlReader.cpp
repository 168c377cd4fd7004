/*
 * Parses a root element with a flat list of empty children into attribute lists, or gives nothing
 * at the first departure from that shape. readFlatXml checks the bytes as UTF-8, then runs a
 * one-use reader whose methods share a cursor, position, that only moves forward. Control passes
 * from read through readRoot, readChild, readStartTag and readAttributes down to names, values and
 * entities. A read method that fails may leave the cursor midway and its output half filled; its
 * callers pass the failure up until read drops the whole document.
 */
#include "foundation/FlatXmlReader.h"

#include "foundation/Utf8Text.h"

#include <cstdint>

namespace tidewell
{
namespace
{
/** A single forward pass over the text: every read is bounds-checked, nothing recurses. */
class FlatXmlReader
{
public:
    // Copies none of the three texts, so they must outlive the reader. The root and child names
    // must end in a zero byte; the text itself need not.
    FlatXmlReader (const char* textToRead, std::size_t textLength, const char* root, const char* child)
        : text (textToRead), length (textLength), rootTag (root), childTag (child) {}

    std::optional<FlatXmlDocument> read()
    {
        skipByteOrderMark();
        skipWhitespace();

        // The declaration is optional, but once begun it must be complete.
        if (startsWith ("<?xml") && ! readDeclaration())
            return std::nullopt;

        skipWhitespace();

        FlatXmlDocument document;

        if (! readRoot (document))
            return std::nullopt;

        skipWhitespace();

        // Anything left after the root element, such as a second root or a comment, rejects the
        // document.
        if (position != length)
            return std::nullopt;

        return document;
    }

private:
    const char* text;
    std::size_t length;
    const char* rootTag;
    const char* childTag;
    std::size_t position = 0;

    bool atEnd() const noexcept { return position >= length; }
    // Gives a zero byte at the end, but the text may hold one too, so loops test atEnd as well.
    char peek() const noexcept { return atEnd() ? '\0' : text[position]; }

    bool startsWith (const char* literal) const noexcept
    {
        for (std::size_t i = 0; literal[i] != '\0'; ++i)
            if (position + i >= length || text[position + i] != literal[i])
                return false;

        return true;
    }

    // Moves past the whole literal or not at all, so callers can try one alternative after
    // another.
    bool consume (const char* literal) noexcept
    {
        if (! startsWith (literal))
            return false;

        position += std::char_traits<char>::length (literal);
        return true;
    }

    static bool isWhitespace (char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

    bool skipWhitespace() noexcept
    {
        const auto start = position;

        while (! atEnd() && isWhitespace (peek()))
            ++position;

        return position != start;
    }

    void skipByteOrderMark() noexcept { consume ("\xEF\xBB\xBF"); }

    // ASCII only: a name with an accented letter, or with a full stop in it, ends early and makes
    // the caller fail.
    static bool isNameStart (char c) noexcept
    {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':';
    }

    static bool isNameCharacter (char c) noexcept
    {
        return isNameStart (c) || (c >= '0' && c <= '9') || c == '-';
    }

    std::optional<std::string> readName()
    {
        if (atEnd() || ! isNameStart (peek()))
            return std::nullopt;

        const auto start = position;

        while (! atEnd() && isNameCharacter (peek()))
            ++position;

        return std::string (text + start, position - start);
    }

    // Starts just after "&#". For "&#x41;" it takes the "x", then 4 and 4 * 16 + 1 = 65, the
    // letter A.
    std::optional<std::uint32_t> readCharacterReference()
    {
        const bool isHex = consume ("x");
        std::uint32_t value = 0;
        int digits = 0;

        for (; ! atEnd() && peek() != ';'; ++position, ++digits)
        {
            const char c = peek();
            std::uint32_t digit = 0;

            if (c >= '0' && c <= '9')
                digit = static_cast<std::uint32_t> (c - '0');
            else if (isHex && c >= 'a' && c <= 'f')
                digit = static_cast<std::uint32_t> (c - 'a' + 10);
            else if (isHex && c >= 'A' && c <= 'F')
                digit = static_cast<std::uint32_t> (c - 'A' + 10);
            else
                return std::nullopt;

            value = value * (isHex ? 16u : 10u) + digit;

            // Checked after each digit, so the 32-bit value cannot wrap: at most 0x10FFFF * 16 +
            // 15 is reached before the test. Leading zeros do no harm.
            if (value > 0x10FFFF)
                return std::nullopt;
        }

        // Refuses "&#;", a reference cut off by the end of the text, and numbers such as 0 or a
        // surrogate that XML does not allow.
        if (digits == 0 || ! consume (";") || ! isXmlCharacter (value))
            return std::nullopt;

        return value;
    }

    // The "&" is already consumed. The resolved character goes straight to the output and is not
    // scanned again, so "&amp;lt;" becomes the four characters "&lt;".
    bool readEntity (std::string& out)
    {
        static constexpr std::pair<const char*, char> namedEntities[] = {
            { "lt;", '<' },
            { "gt;", '>' },
            { "amp;", '&' },
            { "quot;", '"' },
            { "apos;", '\'' }
        };

        for (const auto& [name, character] : namedEntities)
        {
            if (consume (name))
            {
                out += character;
                return true;
            }
        }

        if (! consume ("#"))
            return false;

        const auto codePoint = readCharacterReference();

        if (! codePoint)
            return false;

        appendUtf8 (out, *codePoint);
        return true;
    }

    std::optional<std::string> readAttributeValue()
    {
        // At the end of the text peek gives a zero byte, which fails the quote test, so the step
        // below never passes the end.
        const char quote = peek();

        if (quote != '"' && quote != '\'')
            return std::nullopt;

        ++position;
        std::string value;

        while (! atEnd())
        {
            const char c = text[position++];

            // Only the quote that opened the value closes it; the other kind is ordinary text. An
            // escaped quote never gets here, because readEntity consumes it.
            if (c == quote)
                return value;

            if (c == '<')
                return std::nullopt;

            if (c == '&')
            {
                if (! readEntity (value))
                    return std::nullopt;
            }
            else if (static_cast<unsigned char> (c) < 0x20 && ! isWhitespace (c))
            {
                return std::nullopt; // control characters are not XML characters
            }
            else
            {
                // Bytes from 0x80 up arrive here unchanged. The cast to unsigned above matters: as
                // a signed char they would be negative and count as control characters.
                value += c;
            }
        }

        // The text ended before the closing quote.
        return std::nullopt;
    }

    /** Reads one name="value" pair (either quote), with optional white space around "=". */
    std::optional<std::pair<std::string, std::string>> readAttribute()
    {
        auto name = readName();

        if (! name)
            return std::nullopt;

        skipWhitespace();

        if (! consume ("="))
            return std::nullopt;

        skipWhitespace();
        auto value = readAttributeValue();

        if (! value)
            return std::nullopt;

        return std::pair { std::move (*name), std::move (*value) };
    }

    /** Reads attributes up to the end of a start tag; sets selfClosing for "/>". */
    bool readAttributes (XmlAttributes& attributes, bool& selfClosing)
    {
        for (;;)
        {
            // White space is optional before the end of the tag but required before an attribute,
            // so a="1"b="2" fails. The same rule makes the tag name match whole: after "PARAM",
            // the rest of "PARAMETERS" is neither white space nor an end.
            const bool hadWhitespace = skipWhitespace();

            if (consume ("/>"))
            {
                selfClosing = true;
                return true;
            }

            if (consume (">"))
            {
                selfClosing = false;
                return true;
            }

            if (! hadWhitespace)
                return false;

            auto attribute = readAttribute();

            if (! attribute)
                return false;

            // A repeated name rejects the document, so neither value silently wins.
            for (const auto& existing : attributes)
                if (existing.first == attribute->first)
                    return false;

            attributes.push_back (std::move (*attribute));
        }
    }

    /** "<tag" and its attributes, up to and including ">" or "/>". */
    bool readStartTag (const char* tag, XmlAttributes& attributes, bool& selfClosing)
    {
        return consume ("<") && consume (tag) && readAttributes (attributes, selfClosing);
    }

    // Checks the declaration's attributes for form only and discards them; an encoding named there
    // has no effect, as the text is read as UTF-8 regardless.
    bool readDeclaration()
    {
        consume ("<?xml");

        for (;;)
        {
            const bool hadWhitespace = skipWhitespace();

            if (consume ("?>"))
                return true;

            if (! hadWhitespace || ! readAttribute())
                return false;
        }
    }

    bool readEndTag (const char* tag)
    {
        if (! consume ("</") || ! consume (tag))
            return false;

        skipWhitespace();
        return consume (">");
    }

    bool readChild (FlatXmlDocument& document)
    {
        XmlAttributes attributes;
        bool selfClosing = false;

        if (! readStartTag (childTag, attributes, selfClosing))
            return false;

        // "<tag></tag>" counts as empty just like "<tag/>", with nothing but white space allowed
        // between the two tags.
        if (! selfClosing)
        {
            skipWhitespace();

            if (! readEndTag (childTag))
                return false;
        }

        document.children.push_back (std::move (attributes));
        return true;
    }

    bool readRoot (FlatXmlDocument& document)
    {
        bool selfClosing = false;

        if (! readStartTag (rootTag, document.rootAttributes, selfClosing))
            return false;

        // A self-closed root is valid and gives a document without children.
        if (selfClosing)
            return true;

        for (;;)
        {
            skipWhitespace();

            if (startsWith ("</"))
                return readEndTag (rootTag);

            // Ends the loop on truncated text too: with no "<" left, the child's start tag fails.
            // Otherwise every round consumes a whole element.
            if (! readChild (document))
                return false;
        }
    }
};
} // namespace

std::optional<FlatXmlDocument> readFlatXml (const char* text, std::size_t length,
                                            const char* rootTag, const char* childTag)
{
    // Validating first lets the reader copy multi-byte characters one byte at a time without
    // checking them again.
    if (text == nullptr || ! isValidUtf8 (reinterpret_cast<const unsigned char*> (text), length))
        return std::nullopt;

    return FlatXmlReader (text, length, rootTag, childTag).read();
}
} // namespace tidewell
