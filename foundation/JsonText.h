#pragma once

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

namespace tidewell::render
{
/** A string as a JSON string literal, quotes included. */
inline std::string jsonString (const std::string& text)
{
    std::string quoted = "\"";

    for (const auto c : text)
    {
        if (c == '"' || c == '\\')
        {
            quoted += '\\';
            quoted += c;
        }
        else if (static_cast<unsigned char> (c) < 0x20)
        {
            char escaped[8];
            std::snprintf (escaped, sizeof (escaped), "\\u%04x", static_cast<unsigned> (static_cast<unsigned char> (c)));
            quoted += escaped;
        }
        else
        {
            quoted += c;
        }
    }

    return quoted + "\"";
}

/** A number to two decimals, or null when absent or not finite. */
inline std::string jsonNumber (const std::optional<double>& value)
{
    if (! value || ! std::isfinite (*value))
        return "null";

    char text[32];
    std::snprintf (text, sizeof (text), "%.2f", *value);
    return text;
}
} // namespace tidewell::render
