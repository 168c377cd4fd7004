#pragma once

#include "tidewell-render/CommandLine.h"

namespace tidewell::render
{
/** Levels every input into the output folder, up to `jobs` files at once. Each file is
    rendered by a separate run of this program (its own process and plug-in instance), so one
    bad file, or one that crashes the plug-in, never stops the others. Shows progress,
    prints a table, writes the report; returns 0 when every file succeeded, else the exit
    code of the first one (in input order) that failed. */
int runBatchCommand (const Options& options);
} // namespace tidewell::render
