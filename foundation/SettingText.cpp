/*
 * Turns the text of a setting into a key and a number, and refuses bad text with a RenderFailure
 * that repeats it. splitSetting yields two strings; the caller then picks the toggle or the knob
 * parser for the value half. Nothing is kept between calls but a constant word table.
 */
#include "foundation/SettingText.h"

#include "foundation/RenderFailure.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>

namespace tidewell::render
{
std::string lowerCase (std::string text)
{
    std::transform (text.begin(), text.end(), text.begin(), [] (unsigned char c) { return static_cast<char> (std::tolower (c)); });
    return text;
}

Setting splitSetting (const std::string& text)
{
    const auto equals = text.find ('=');

    if (equals == std::string::npos || equals == 0)
        throw RenderFailure (ExitCode::badParameter, "--set takes ID=VALUE, got " + inQuotes (text));

    // Later equals signs stay in the value: "a=b=c" gives "a" and "b=c", and "a=" gives an empty
    // value.
    return { text.substr (0, equals), text.substr (equals + 1) };
}

float parseToggleValue (const std::string& key, const std::string& text)
{
    static const std::map<std::string, float> words { { "on", 1.0f }, { "off", 0.0f }, { "true", 1.0f }, { "false", 0.0f }, { "yes", 1.0f }, { "no", 0.0f }, { "1", 1.0f }, { "0", 0.0f } };

    if (const auto word = words.find (lowerCase (text)); word != words.end())
        return word->second;

    throw RenderFailure (ExitCode::badParameter, "parameter " + inQuotes (key) + " is a toggle: give on or off, not " + inQuotes (text));
}

float parseKnobValue (const std::string& key, const std::string& text)
{
    std::size_t used = 0;
    float value = 0.0f;

    try
    {
        value = std::stof (text, &used);
    }
    catch (const std::exception&)
    {
        used = 0;
    }

    // stof stops at the first character it cannot use, so "0.5x" leaves used at 3 of 4 and is
    // refused. NaN has to be caught here, because both range comparisons below are false for it.
    if (text.empty() || used != text.size() || ! std::isfinite (value))
        throw RenderFailure (ExitCode::badParameter, "parameter " + inQuotes (key) + " needs a number from 0 to 1, not " + inQuotes (text));

    if (value < 0.0f || value > 1.0f)
        throw RenderFailure (ExitCode::badParameter, "parameter " + inQuotes (key) + " takes 0 to 1; " + text + " is outside that range");

    return value;
}
} // namespace tidewell::render
