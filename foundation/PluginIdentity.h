#pragma once

#include <string_view>

namespace tidewell
{
/** The product's version: reported to the host, shown in the editor and compared by the update check. */
inline constexpr const char* versionString = "1.1.4";

inline constexpr const char* productName = "Tidewell";

#ifdef JucePlugin_VersionString
static_assert (std::string_view (versionString) == JucePlugin_VersionString,
               "the version in CMakeLists.txt and versionString must agree");
#endif
} // namespace tidewell
