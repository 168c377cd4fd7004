#pragma once

#include <juce_core/juce_core.h>

namespace tidewell
{
/** The maker's web address as printed on the artwork and the settings panel; the support
    address and the version file live on it. */
inline constexpr const char* makerWebAddress = "quillmarsh.com";

/** The support address the settings panel's e-mail button writes to. */
inline juce::String supportEmailAddress() { return juce::String ("support@") + makerWebAddress; }
} // namespace tidewell
