#include "hosting/Lv2SearchIsolation.h"

#include <cstdlib>

namespace tidewell::render
{
namespace
{
constexpr const char* homeVariable = "HOME";
}

Lv2SearchIsolation::Lv2SearchIsolation()
    : emptyHome (juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("tidewell-render-home", "")),
      savedHome (std::getenv (homeVariable) != nullptr ? std::getenv (homeVariable) : ""),
      hadHome (std::getenv (homeVariable) != nullptr)
{
    // If the private folder cannot be made, HOME names a missing folder, which hides the
    // user's LV2 folder just as well.
    emptyHome.createDirectory();
    ::setenv (homeVariable, emptyHome.getFullPathName().toRawUTF8(), 1);
}

Lv2SearchIsolation::~Lv2SearchIsolation()
{
    if (hadHome)
        ::setenv (homeVariable, savedHome.toRawUTF8(), 1);
    else
        ::unsetenv (homeVariable);

    emptyHome.deleteRecursively();
}
} // namespace tidewell::render
