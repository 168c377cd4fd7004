#pragma once

#include <stdexcept>
#include <string>

namespace tidewell::render
{
/** The process exit status for each kind of failure, so that scripts can tell them apart. */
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

/** What each exit status means, as --help prints it: one row per ExitCode, in its order. */
struct ExitCodeMeaning
{
    ExitCode code;
    const char* meaning;
};

inline constexpr ExitCodeMeaning exitCodeMeanings[] = {
    { ExitCode::success, "success" },
    { ExitCode::internalError, "unexpected internal error" },
    { ExitCode::usage, "bad command line" },
    { ExitCode::badInput, "input file missing, unreadable, empty, not audio, truncated or at a sample\n       rate outside 8000 to 768000 Hz; nothing is written" },
    { ExitCode::badOutput, "output file not writable, same as the input, or an unsupported format" },
    { ExitCode::badParameter, "unknown or ambiguous parameter, or a value outside its range" },
    { ExitCode::bundleNotLoaded, "the plug-in bundle did not load" },
    { ExitCode::badState, "preset or state file missing, unreadable or not a Tidewell state" },
    { ExitCode::renderFailed, "the render failed while writing" },
    { ExitCode::interrupted, "interrupted (Ctrl-C); no output file is left behind" },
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
