#include "preferences/VersionFile.h"

#include "plugin/PluginIdentity.h"
#include "preferences/VersionCompare.h"

namespace tidewell
{
juce::StringArray findReleaseVersions (const juce::String& versionFileText)
{
    const auto releaseLinePrefix = juce::String (productName) + ":";
    juce::StringArray versions;

    for (const auto& line : juce::StringArray::fromLines (versionFileText))
        if (line.startsWith (releaseLinePrefix))
            versions.add (line.substring (releaseLinePrefix.length()).trim());

    return versions;
}

bool listsNewerRelease (const juce::String& versionFileText, const juce::String& currentVersion)
{
    for (const auto& version : findReleaseVersions (versionFileText))
        if (isNewerVersion (version, currentVersion))
            return true;

    return false;
}
} // namespace tidewell
