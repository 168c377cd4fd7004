#include "plugin/ParameterStateXml.h"

#include "plugin/ParameterLayout.h"
#include "plugin/Utf8Text.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tidewell
{
namespace
{
constexpr const char* parameterTag = "PARAM";

using Attributes = std::vector<std::pair<std::string, std::string>>;

/** A single forward pass over the text: every read is bounds-checked, nothing recurses. */
class StrictStateReader
{
public:
    StrictStateReader (const char* textToRead, std::size_t textLength)
        : text (textToRead), length (textLength) {}

    juce::ValueTree read()
    {
        skipByteOrderMark();
        skipWhitespace();

        if (startsWith ("<?xml") && ! readDeclaration())
            return {};

        skipWhitespace();

        juce::ValueTree root;

        if (! readRoot (root))
            return {};

        skipWhitespace();
        return position == length ? root : juce::ValueTree();
    }

private:
    const char* text;
    std::size_t length;
    std::size_t position = 0;

    bool atEnd() const noexcept { return position >= length; }
    char peek() const noexcept { return atEnd() ? '\0' : text[position]; }

    bool startsWith (const char* literal) const noexcept
    {
        for (std::size_t i = 0; literal[i] != '\0'; ++i)
            if (position + i >= length || text[position + i] != literal[i])
                return false;

        return true;
    }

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

    std::optional<std::uint32_t> readCharacterReference()
    {
        const bool isHex = consume ("x");
        std::uint32_t value = 0;
        int digits = 0;

        for (; ! atEnd() && peek() != ';'; ++position, ++digits)
        {
            const char c = peek();
            std::uint32_t digit = 0;

            if (c >= '0' && c <= '9')                 digit = static_cast<std::uint32_t> (c - '0');
            else if (isHex && c >= 'a' && c <= 'f')   digit = static_cast<std::uint32_t> (c - 'a' + 10);
            else if (isHex && c >= 'A' && c <= 'F')   digit = static_cast<std::uint32_t> (c - 'A' + 10);
            else return std::nullopt;

            value = value * (isHex ? 16u : 10u) + digit;

            if (value > 0x10FFFF)
                return std::nullopt;
        }

        if (digits == 0 || ! consume (";") || ! isXmlCharacter (value))
            return std::nullopt;

        return value;
    }

    bool readEntity (std::string& out)
    {
        static constexpr std::pair<const char*, char> namedEntities[] = {
            { "lt;", '<' }, { "gt;", '>' }, { "amp;", '&' }, { "quot;", '"' }, { "apos;", '\'' }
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
        const char quote = peek();

        if (quote != '"' && quote != '\'')
            return std::nullopt;

        ++position;
        std::string value;

        while (! atEnd())
        {
            const char c = text[position++];

            if (c == quote)
                return value;

            if (c == '<')
                return std::nullopt;

            if (c == '&')
            {
                if (! readEntity (value))
                    return std::nullopt;
            }
            else
            {
                value += c;
            }
        }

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
    bool readAttributes (Attributes& attributes, bool& selfClosing)
    {
        for (;;)
        {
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

            for (const auto& existing : attributes)
                if (existing.first == attribute->first)
                    return false;

            attributes.push_back (std::move (*attribute));
        }
    }

    /** "<tag" and its attributes, up to and including ">" or "/>". */
    bool readStartTag (const char* tag, Attributes& attributes, bool& selfClosing)
    {
        return consume ("<") && consume (tag) && readAttributes (attributes, selfClosing);
    }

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

    static juce::ValueTree makeTree (const char* type, const Attributes& attributes)
    {
        juce::ValueTree tree (type);

        for (const auto& [name, value] : attributes)
            tree.setProperty (juce::Identifier (juce::String::fromUTF8 (name.data(), static_cast<int> (name.size()))),
                              juce::String::fromUTF8 (value.data(), static_cast<int> (value.size())),
                              nullptr);

        return tree;
    }

    bool readParameter (juce::ValueTree& parent)
    {
        Attributes attributes;
        bool selfClosing = false;

        if (! readStartTag (parameterTag, attributes, selfClosing))
            return false;

        if (! selfClosing)
        {
            skipWhitespace();

            if (! readEndTag (parameterTag))
                return false;
        }

        parent.appendChild (makeTree (parameterTag, attributes), nullptr);
        return true;
    }

    bool readRoot (juce::ValueTree& root)
    {
        Attributes attributes;
        bool selfClosing = false;

        if (! readStartTag (parameterStateType, attributes, selfClosing))
            return false;

        root = makeTree (parameterStateType, attributes);

        if (selfClosing)
            return true;

        for (;;)
        {
            skipWhitespace();

            if (startsWith ("</"))
                return readEndTag (parameterStateType);

            if (! readParameter (root))
                return false;
        }
    }
};
} // namespace

juce::ValueTree readParameterStateXml (const char* text, std::size_t length)
{
    if (text == nullptr || ! isValidUtf8 (reinterpret_cast<const unsigned char*> (text), length))
        return {};

    return StrictStateReader (text, length).read();
}
} // namespace tidewell
