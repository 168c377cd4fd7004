#include "preferences/PluginSettings.h"

#include "foundation/PluginIdentity.h"
#include "preferences/SettingsFileReader.h"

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

std::unique_ptr<juce::PropertiesFile> openPluginSettingsFile()
{
    const auto options = createPluginSettingsOptions();
    const auto file = options.getDefaultFile();

    // The framework's loader parses the file as soon as the object exists, and its XML
    // parser can loop forever on a damaged file. Such a file is treated as no file: it is
    // removed, the defaults apply and the next change writes a new one. Should removing
    // fail, the object keeps its values in memory only.
    if (file.exists() && ! readSettingsFile (file) && ! file.deleteFile())
        return std::make_unique<juce::PropertiesFile> (juce::File(), options);

    return std::make_unique<juce::PropertiesFile> (options);
}

std::unique_ptr<juce::PropertySet> readPluginSettingsOnDisk()
{
    auto settings = std::make_unique<juce::PropertySet> (createPluginSettingsOptions().ignoreCaseOfKeyNames);

    if (auto stored = readSettingsFile (createPluginSettingsOptions().getDefaultFile()))
        settings->getAllProperties().addArray (*stored);

    return settings;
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
        : file (openPluginSettingsFile())
    {
    }

    ~ProcessSettings() override
    {
        clearSingletonInstance();
    }

    juce::PropertiesFile* getFile()
    {
        return file.get();
    }

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_INLINE (ProcessSettings, false)

private:
    std::unique_ptr<juce::PropertiesFile> file;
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
