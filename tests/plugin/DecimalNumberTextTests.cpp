/*
 * Feeds a table of texts to readDecimalNumber and compares each result with the value expected, an
 * empty optional meaning that the text must be refused.
 */
#include "foundation/DecimalNumberText.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace
{
struct NumberCase
{
    std::string text;
    // Compared exactly, without a tolerance, so the reader must return the very double the
    // compiler makes of the literal. 3.5e38 lies beyond float's range yet must be read, while
    // 1e-400, too small for a double, must be refused and not become zero.
    std::optional<double> expected;
};
} // namespace

TEST (DecimalNumberText, ReadsPlainDecimalsAndNothingElse)
{
    // The last case passes its length of 4 because a plain literal would end at the zero byte and
    // arrive as the valid "0.5".
    const NumberCase cases[] = {
        { "0.4000000059604645", 0.4000000059604645 },
        { "1.0", 1.0 },
        { "0", 0.0 },
        { "-2.5e-3", -0.0025 },
        { "+0.25", 0.25 },
        { "  0.5\t\n", 0.5 },
        { ".5", 0.5 },
        { "5.", 5.0 },
        { "25E-2", 0.25 },
        { "3.5e38", 3.5e38 },
        { "1e-400", std::nullopt },
        { "1e999", std::nullopt },
        { "-1e999", std::nullopt },
        { "1e99999999999999999999", std::nullopt },
        { "nan", std::nullopt },
        { "+nan", std::nullopt },
        { "+NaN", std::nullopt },
        { "+nan(1)", std::nullopt },
        { " +nan", std::nullopt },
        { "inf", std::nullopt },
        { "+inf", std::nullopt },
        { "-Infinity", std::nullopt },
        { "0x1p-1", std::nullopt },
        { "0.5x", std::nullopt },
        { "0.5 0.5", std::nullopt },
        { "1,5", std::nullopt },
        { "+-1", std::nullopt },
        { "--1", std::nullopt },
        { "+", std::nullopt },
        { ".", std::nullopt },
        { "e5", std::nullopt },
        { "1e", std::nullopt },
        { "1e+", std::nullopt },
        { "", std::nullopt },
        { "   ", std::nullopt },
        { std::string ("0.5\0", 4), std::nullopt },
    };

    for (const auto& c : cases)
        EXPECT_EQ (tidewell::readDecimalNumber (c.text), c.expected) << '"' << c.text << '"';
}
