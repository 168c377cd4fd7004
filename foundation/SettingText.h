#pragma once

#include <string>

namespace tidewell::render
{
/** One setting as "--set" and the preset files give it: "ID=VALUE". */
struct Setting
{
    std::string key, value;
};

/** Splits "ID=VALUE" at its first '='; throws RenderFailure (badParameter) without one or
    without an ID. */
Setting splitSetting (const std::string& text);

/** A toggle's value: on/off, true/false, yes/no or 1/0 in any case; throws RenderFailure
    (badParameter) naming the key and the text. */
float parseToggleValue (const std::string& key, const std::string& text);

/** A knob's value: a whole decimal number from 0 to 1; throws RenderFailure (badParameter)
    naming the key and the text. */
float parseKnobValue (const std::string& key, const std::string& text);

std::string lowerCase (std::string text);
} // namespace tidewell::render
