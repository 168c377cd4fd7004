/*
 * Translates between sample depths and their option names by scanning one small table, so parsing,
 * printing and listing agree. Parsing tries the float aliases once the table has no match.
 */
#include "tidewell-render/files/OutputDepths.h"

namespace tidewell::render
{
namespace
{
struct DepthRow
{
    OutputDepth depth;
    const char* name;
    bool isInteger;
};

constexpr DepthRow depthRows[] = {
    { OutputDepth::int16, "16", true },
    { OutputDepth::int24, "24", true },
    { OutputDepth::float32, "float", false },
};

// Other tools' names for 32-bit float, taken too but not listed.
constexpr const char* floatAliases[] = { "32f", "32" };
} // namespace

std::optional<OutputDepth> depthNamed (const std::string& name)
{
    for (const auto& row : depthRows)
        if (name == row.name)
            return row.depth;

    for (const auto* alias : floatAliases)
        if (name == alias)
            return OutputDepth::float32;

    return std::nullopt;
}

std::string depthName (OutputDepth depth)
{
    for (const auto& row : depthRows)
        if (row.depth == depth)
            return row.name;

    // sameAsInput has no row, so it ends here, as would an enumerator added without one.
    return {};
}

std::vector<std::string> depthNames (bool integerOnly)
{
    std::vector<std::string> names;

    // With integerOnly the float row drops out, leaving 16 and 24.
    for (const auto& row : depthRows)
        if (row.isInteger || ! integerOnly)
            names.emplace_back (row.name);

    return names;
}
} // namespace tidewell::render
