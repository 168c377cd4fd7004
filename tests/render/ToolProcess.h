#pragma once

#include <string>
#include <vector>

namespace tidewell::test
{
/** What a finished run of a command-line program left behind. */
struct ProcessResult
{
    int exitCode = -1;
    std::string standardOutput, standardError;
};

/** Runs a program with its output on pipes and waits for it; `environment` holds
    "NAME=value" entries set for the program on top of this process's own. */
ProcessResult runProcess (const std::vector<std::string>& command, const std::vector<std::string>& environment = {});

/** Runs a program with a pseudo-terminal as its standard error (and output), as in a shell
    window; returns everything it wrote there. */
ProcessResult runInTerminal (const std::vector<std::string>& command);

/** Starts a program in the background with its output discarded; returns its process ID. */
int startProcess (const std::vector<std::string>& command);

/** Waits for a started program; returns its exit code (128 + n if killed by signal n). */
int waitForProcess (int processId);
} // namespace tidewell::test
