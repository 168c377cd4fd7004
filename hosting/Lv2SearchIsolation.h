#pragma once

#include <juce_core/juce_core.h>

namespace tidewell::render
{
/** While it lives, the user's LV2 folder as the framework's LV2 hosting finds it ("~/.lv2",
    read through HOME) names no folder at all. The framework loads every bundle in the
    default LV2 folders when its LV2 format is created; an installed copy of the plug-in there
    has the same URI as the bundle asked for, and the first one loaded wins. Hiding the
    user's folder makes the bundle given on the command line the only one with that URI.
    Used once, while the format is created and before any other thread starts. */
class Lv2SearchIsolation
{
public:
    Lv2SearchIsolation();
    ~Lv2SearchIsolation();

private:
    juce::String savedHome;
    bool hadHome;

    JUCE_DECLARE_NON_COPYABLE (Lv2SearchIsolation)
};
} // namespace tidewell::render
