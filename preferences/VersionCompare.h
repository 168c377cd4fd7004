#pragma once

#include <juce_core/juce_core.h>

namespace tidewell
{
/** True when candidate names a later release than current. Both are dot-separated lists of
    decimal components compared in order; when all shared components are equal, the longer
    list is the later one ("1.1.4.1" is newer than "1.1.4"). A component counts as its
    leading integer, as juce::String::getIntValue reads it ("4b" is 4, "v2" is 0). */
bool isNewerVersion (const juce::String& candidate, const juce::String& current);
} // namespace tidewell
