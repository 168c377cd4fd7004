#pragma once

namespace tidewell
{
/** The product's version: reported to the host, shown in the editor and compared by the update
    check. The build defines it from the project's version in CMakeLists.txt. */
inline constexpr const char* versionString = JucePlugin_VersionString;

/** The product's name as declared in the top CMakeLists.txt, which also declares the maker's. */
inline constexpr const char* productName = JucePlugin_Name;

/** The maker's web address as printed on the artwork and the settings panel (a bare host
    name); the support address and the version file live on it. */
inline constexpr const char* makerWebAddress = TIDEWELL_MAKER_WEB_ADDRESS;

/** The support address the settings panel's e-mail button writes to; the LV2 description
    gives it as the maker's e-mail. */
inline constexpr const char* supportEmailAddress = TIDEWELL_SUPPORT_EMAIL;
} // namespace tidewell
