#pragma once

#include <juce_core/juce_core.h>

namespace tidewell
{
/** A downloaded version file's bytes as text: UTF-8 (after an optional byte-order mark) when
    they are well formed, otherwise one character per byte. A zero byte reads as U+FFFD, so
    no byte can end the text early and hide the lines after it. */
juce::String decodeVersionFile (const void* bytes, size_t size);

/** The version texts named by the release lines of a downloaded version file, in file order.

    Lines end at LF, CR or CR LF. A release line starts with the product name and a colon,
    "Tidewell:", case-sensitively; the text after it is trimmed of white space. Every other
    line is ignored. The file comes from the network, so nothing here assumes it is well formed. */
juce::StringArray findReleaseVersions (const juce::String& versionFileText);

/** True when any release line of the file names a version newer than currentVersion. */
bool listsNewerRelease (const juce::String& versionFileText, const juce::String& currentVersion);
} // namespace tidewell
