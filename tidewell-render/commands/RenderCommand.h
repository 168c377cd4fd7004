#pragma once

#include "tidewell-render/CommandLine.h"

namespace tidewell::render
{
/** Carries out a parsed command line: settings, listings, state, render, plot, summary.
    Throws RenderFailure for anything the user must fix. */
void runRenderCommand (const Options& options);
} // namespace tidewell::render
