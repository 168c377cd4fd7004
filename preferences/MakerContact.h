#pragma once

namespace tidewell
{
/** The maker's web address as printed on the artwork and the settings panel, and the
    support address the panel's e-mail button writes to. */
inline constexpr const char* makerWebAddress = "quillmarsh.com";
inline constexpr const char* supportEmailAddress = "support@quillmarsh.com";
} // namespace tidewell
