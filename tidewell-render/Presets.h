#pragma once

#include "foundation/PresetText.h"

#include <string>

namespace tidewell::render
{
/** The preset compiled into the tool under this name; throws RenderFailure (badState) for an
    unknown name. */
PresetText presetNamed (const std::string& name);

/** One line per preset: its name and what it is for. */
std::string presetListing();

/** The presets' names as a sentence gives them: "gentle, music or speech". */
std::string presetNamesInASentence();
} // namespace tidewell::render
