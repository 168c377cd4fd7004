#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace tidewell::render
{
/** The preset's state blob; throws RenderFailure (badState) for an unknown name. */
juce::MemoryBlock presetState (const std::string& name);

/** One line per preset: its name and what it is for. */
std::string presetListing();
} // namespace tidewell::render
