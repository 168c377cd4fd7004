#include "hosting/Lv2SearchIsolation.h"

#include <cstdlib>

namespace tidewell::render
{
namespace
{
constexpr const char* homeVariable = "HOME";

// A home that names no folder hides the user's LV2 folder as well as an empty one, and
// leaves nothing behind however the process ends. Debian keeps this path missing on purpose
// (it is the home of accounts that have none).
constexpr const char* missingHome = "/nonexistent";
} // namespace

Lv2SearchIsolation::Lv2SearchIsolation()
    : savedHome (std::getenv (homeVariable) != nullptr ? std::getenv (homeVariable) : ""),
      hadHome (std::getenv (homeVariable) != nullptr)
{
    ::setenv (homeVariable, missingHome, 1);
}

Lv2SearchIsolation::~Lv2SearchIsolation()
{
    if (hadHome)
        ::setenv (homeVariable, savedHome.toRawUTF8(), 1);
    else
        ::unsetenv (homeVariable);
}
} // namespace tidewell::render
