#pragma once

#include "tidewell-render/CommandLine.h"

namespace tidewell::render
{
/** --measure: integrated loudness, loudness range, true peak and sample peak of each file,
    as a table or as JSON. A file that cannot be read is reported and the others are still
    measured; returns the exit code of the first failure, or 0. */
int runMeasureCommand (const Options& options);
} // namespace tidewell::render
