#pragma once

#include "tidewell-render/files/AtomicOutputFile.h"

#include <juce_core/juce_core.h>

namespace tidewell::render
{
/** Writes the bytes to the output's temporary file and moves it into place; throws
    RenderFailure (renderFailed) naming the output if that fails. */
void writeWholeFile (AtomicOutputFile& output, const juce::MemoryBlock& bytes);
} // namespace tidewell::render
