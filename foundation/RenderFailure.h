#pragma once

#include <stdexcept>
#include <string>

namespace tidewell::render
{
/** The process exit status for each kind of failure, so that scripts can tell them apart.
    The same table is printed by --help. */
enum class ExitCode
{
    success = 0,
    internalError = 1,
    usage = 2,
    badInput = 3,
    badOutput = 4,
    badParameter = 5,
    bundleNotLoaded = 6,
    badState = 7,
    renderFailed = 8,
    interrupted = 130,
};

/** A failure the user has to act on: one line naming the problem and the offending value. */
class RenderFailure : public std::runtime_error
{
public:
    RenderFailure (ExitCode exitCode, const std::string& message)
        : std::runtime_error (message), code (exitCode)
    {
    }

    ExitCode code;
};

/** Quotes a value for an error message, so that empty strings and spaces stay visible. */
inline std::string inQuotes (const std::string& value) { return "\"" + value + "\""; }
} // namespace tidewell::render
