#pragma once

namespace tidewell
{
/** The product's version: reported to the host, shown in the editor and compared by the update
    check. The build defines it from the project's version in CMakeLists.txt. */
inline constexpr const char* versionString = JucePlugin_VersionString;

inline constexpr const char* productName = "Tidewell";
} // namespace tidewell
