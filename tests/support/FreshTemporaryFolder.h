#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <string>

namespace tidewell::test
{
/** A new, empty folder in the temporary folder, named PREFIX-XXXXXX. mkdtemp makes the folder
    and its name in one step: test programs started together could otherwise each find the
    same name free and share one folder. Invalid when it could not be made. */
inline juce::File makeFreshTemporaryFolder (const char* prefix)
{
    auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (juce::String (prefix) + "-XXXXXX").getFullPathName().toStdString();
    return ::mkdtemp (pattern.data()) != nullptr ? juce::File (juce::String (pattern.c_str())) : juce::File();
}
} // namespace tidewell::test
