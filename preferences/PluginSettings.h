#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace tidewell
{
/** Keys of the per-user settings file and the values used when a key is absent. */
inline constexpr const char* checkForUpdatesKey = "checkForUpdates";
inline constexpr bool defaultCheckForUpdates = true;
inline constexpr const char* refreshRateKey = "refreshRateHz";
inline constexpr int defaultRefreshRateHz = 60;

/** Where and how the settings file is kept: "Tidewell.settings" in the user's
    application-support folder (the toolkit's default folder on other platforms), as XML. */
juce::PropertiesFile::Options createPluginSettingsOptions();

/** The settings file shared by every instance in the process. Message thread only; the
    update check's worker opens its own handle through createPluginSettingsOptions(). */
juce::PropertiesFile* getPluginSettings();

/** Whether the update check may report a newer release. */
bool readCheckForUpdates (const juce::PropertySet& settings);

/** The editor's display refresh rate in Hz, as stored (not limited to the offered rates). */
int readRefreshRateHz (const juce::PropertySet& settings);

/** These store the value and save the file before returning, so quitting the host right
    after a change loses nothing. Message thread only. */
void writeCheckForUpdates (bool shouldCheck);
void writeRefreshRateHz (int rateHz);
} // namespace tidewell
