#pragma once

#include <optional>
#include <string_view>

namespace tidewell
{
/** Reads text from outside (a saved state's value) as a finite decimal number.

    Accepted: white space around an optional sign, digits with an optional decimal point
    and an optional exponent ("0.4000000059604645", "1.0", "-2.5e-3", ".5"), as the plug-in
    and any host write a number. Anything else yields nothing: names the framework's own
    number reader takes for NaN or infinity in any spelling ("+nan", " -Inf", "nan(1)"), a
    number a double cannot hold ("1e999", "1e-400"), trailing text ("0.5x"), hex, an empty text.
    The framework's reader would turn most of those into NaN, infinity or a silent 0, and
    its exponent arithmetic overflows on long exponents, so it never sees such text. */
std::optional<double> readDecimalNumber (std::string_view text) noexcept;
} // namespace tidewell
