#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace tidewell::render
{
/** Reads a saved plug-in state and checks its framing ("VC2!", a length that fits) before
    the plug-in sees it; throws RenderFailure (badState) naming the file. */
juce::MemoryBlock readStateFile (const std::string& path);

/** True when the bytes are framed as the plug-in's state blob. */
bool looksLikeState (const juce::MemoryBlock& blob);
} // namespace tidewell::render
