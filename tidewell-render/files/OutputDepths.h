#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tidewell::render
{
/** The sample format of the written file. */
enum class OutputDepth
{
    sameAsInput,
    int16,
    int24,
    float32,
};

/** The depth --depth names by `name` ("16", "24", "float", or "32f" and "32" for float), or nothing. */
std::optional<OutputDepth> depthNamed (const std::string& name);

/** The name --depth takes for a depth, as many-file runs pass it on; empty for sameAsInput. */
std::string depthName (OutputDepth depth);

/** The names --depth takes, in the order --help gives them; integerOnly: the integer depths alone. */
std::vector<std::string> depthNames (bool integerOnly = false);
} // namespace tidewell::render
