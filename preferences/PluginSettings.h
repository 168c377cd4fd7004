#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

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
    update check's worker reads the file through readPluginSettingsOnDisk(). */
juce::PropertiesFile* getPluginSettings();

/** A new settings object that loads the file now, as the process-wide one does when it is
    first used. The file is checked by the strict reader of SettingsFileReader.h first: one
    in any other shape is removed, so the defaults apply and the next change writes it anew. */
std::unique_ptr<juce::PropertiesFile> openPluginSettingsFile();

/** The settings as they are on disk now, read through the strict reader only (defaults when
    the file is missing or damaged). Any thread; writes nothing and removes nothing. */
std::unique_ptr<juce::PropertySet> readPluginSettingsOnDisk();

/** Whether the update check may report a newer release. */
bool readCheckForUpdates (const juce::PropertySet& settings);

/** The editor's display refresh rate in Hz, as stored (not limited to the offered rates). */
int readRefreshRateHz (const juce::PropertySet& settings);

/** These store the value and save the file before returning, so quitting the host right
    after a change loses nothing. Message thread only. */
void writeCheckForUpdates (bool shouldCheck);
void writeRefreshRateHz (int rateHz);
} // namespace tidewell
