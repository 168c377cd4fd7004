#include "preferences/PluginSettings.h"

#include "plugin/PluginIdentity.h"

namespace tidewell
{
juce::PropertiesFile::Options createPluginSettingsOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = productName;
    options.filenameSuffix = ".settings";
    options.osxLibrarySubFolder = "Application Support";
    options.folderName = {};
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    return options;
}

namespace
{
/** The process's settings object. It lives as long as JUCE runs in the process and goes
    with JUCE's other singletons at shutdown, while the message loop still exists: a settings
    file is a timer, and JUCE's timers must not outlive it. Should JUCE start again (a host
    adding an instance after closing all others), the next use makes a new one, which reads
    the same values back because every change was saved at once. */
class ProcessSettings : private juce::DeletedAtShutdown
{
public:
    ProcessSettings()
    {
        properties.setStorageParameters (createPluginSettingsOptions());
    }

    ~ProcessSettings() override
    {
        clearSingletonInstance();
    }

    juce::PropertiesFile* getFile()
    {
        return properties.getUserSettings();
    }

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_INLINE (ProcessSettings, false)

private:
    juce::ApplicationProperties properties;
};
} // namespace

juce::PropertiesFile* getPluginSettings()
{
    return ProcessSettings::getInstance()->getFile();
}

bool readCheckForUpdates (const juce::PropertySet& settings)
{
    return settings.getBoolValue (checkForUpdatesKey, defaultCheckForUpdates);
}

int readRefreshRateHz (const juce::PropertySet& settings)
{
    return settings.getIntValue (refreshRateKey, defaultRefreshRateHz);
}

void writeCheckForUpdates (bool shouldCheck)
{
    getPluginSettings()->setValue (checkForUpdatesKey, shouldCheck);
    getPluginSettings()->saveIfNeeded();
}

void writeRefreshRateHz (int rateHz)
{
    getPluginSettings()->setValue (refreshRateKey, rateHz);
    getPluginSettings()->saveIfNeeded();
}
} // namespace tidewell
