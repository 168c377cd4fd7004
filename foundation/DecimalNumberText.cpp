/*
 * Trims the text, checks its whole shape against a strict decimal grammar and only then lets
 * std::from_chars convert it. The grammar check comes first because std::from_chars by itself
 * would take "inf" and "nan" and stop quietly at trailing text.
 */
#include "foundation/DecimalNumberText.h"

#include <charconv>
#include <cmath>

namespace tidewell
{
namespace
{
constexpr std::string_view whiteSpace = " \t\r\n";

bool isDigit (char c) noexcept { return c >= '0' && c <= '9'; }

/** The end of the run of digits that starts at position. */
std::size_t skipDigits (std::string_view text, std::size_t position) noexcept
{
    // Returns position unchanged when no digit is there, which is how the caller notices an
    // exponent without digits.
    while (position < text.size() && isDigit (text[position]))
        ++position;

    return position;
}

/** Whether text is exactly [sign] digits [. digits] [e [sign] digits], with a digit in the
    mantissa. */
bool isPlainDecimal (std::string_view text) noexcept
{
    std::size_t position = 0;

    if (position < text.size() && (text[position] == '+' || text[position] == '-'))
        ++position;

    const auto integerEnd = skipDigits (text, position);
    auto mantissaDigits = integerEnd - position;
    position = integerEnd;

    if (position < text.size() && text[position] == '.')
    {
        const auto fractionEnd = skipDigits (text, position + 1);
        // Digits on either side of the point count together, so "5." and ".5" pass while "." does
        // not.
        mantissaDigits += fractionEnd - (position + 1);
        position = fractionEnd;
    }

    if (mantissaDigits == 0)
        return false;

    if (position < text.size() && (text[position] == 'e' || text[position] == 'E'))
    {
        ++position;

        if (position < text.size() && (text[position] == '+' || text[position] == '-'))
            ++position;

        const auto exponentEnd = skipDigits (text, position);

        if (exponentEnd == position)
            return false;

        position = exponentEnd;
    }

    // Anything left over refuses the text: "-2.5e-3" ends at 7 of 7 characters, "0.5x" at 3 of 4.
    return position == text.size();
}
} // namespace

std::optional<double> readDecimalNumber (std::string_view text) noexcept
{
    const auto first = text.find_first_not_of (whiteSpace);

    if (first == std::string_view::npos)
        return std::nullopt;

    text = text.substr (first, text.find_last_not_of (whiteSpace) - first + 1);

    if (! isPlainDecimal (text))
        return std::nullopt;

    // std::from_chars takes a leading '-' but not a '+'.
    if (text.front() == '+')
        text.remove_prefix (1);

    double value = 0.0;
    const auto [end, error] = std::from_chars (text.data(), text.data() + text.size(), value);

    // A well-formed number can still fail here: "1e999" comes back as a range error.
    if (error != std::errc() || end != text.data() + text.size() || ! std::isfinite (value))
        return std::nullopt;

    return value;
}
} // namespace tidewell
