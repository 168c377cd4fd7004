#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tidewell::test
{
/** A process and the processes it started (a batch and its files' runs), by process ID,
    read from /proc. */
std::vector<int> processAndChildren (int processId);

/** The files without a name (O_TMPFILE) that those processes hold open in `folder`, one
    size in bytes per file: the tool's output while it is being written. */
std::vector<std::int64_t> unnamedFilesBeingWritten (int processId, const std::string& folder);

/** Whether a process is still there (a zombie counts as gone). */
bool isRunning (int processId);
} // namespace tidewell::test
