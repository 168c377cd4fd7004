#pragma once

#include "foundation/PluginIdentity.h"

#include <juce_core/juce_core.h>

class TidewellAudioProcessor;

namespace tidewell
{
/** Where the shipped plug-in looks for the latest release: a plain-text file on the maker's
    site, fetched over HTTPS with certificate verification left on. */
inline juce::String versionFileAddress() { return juce::String ("https://") + makerWebAddress + "/version.txt"; }

/** The worker's thread name, short enough for every platform's limit (15 characters on
    Linux), so debuggers, crash reports and tests can tell the thread apart. */
inline juce::String updateCheckThreadName() { return juce::String (productName) + " update"; }

/** The update-check worker, run once per processor on its own thread: downloads the version
    file, and raises the processor's updateAvailableFlag when the file names a newer release
    and the user allows update reports. Every failure simply leaves the flag as it is. */
void runUpdateCheck (TidewellAudioProcessor& processor);
} // namespace tidewell
