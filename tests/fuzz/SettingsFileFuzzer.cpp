// Arbitrary bytes as the per-user settings file: opening it never crashes or hangs, the
// values read are the defaults or exactly what the bytes validly hold, and the next change
// is saved.

#include "preferences/PluginSettings.h"
#include "preferences/SettingsFileReader.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    tidewell::fuzz::initialiseFuzzingProcess();

    const auto file = tidewell::createPluginSettingsOptions().getDefaultFile();
    file.getParentDirectory().createDirectory();
    TIDEWELL_FUZZ_CHECK (file.replaceWithData (data, size));

    const auto expected = tidewell::readSettingsText (reinterpret_cast<const char*> (data), size);
    const auto expectedValues = expected.value_or (juce::StringPairArray (false));

    TIDEWELL_FUZZ_CHECK (tidewell::readPluginSettingsOnDisk()->getAllProperties() == expectedValues);

    auto settings = tidewell::openPluginSettingsFile();
    TIDEWELL_FUZZ_CHECK (settings->getAllProperties() == expectedValues);

    settings->setValue (tidewell::refreshRateKey, 24);
    TIDEWELL_FUZZ_CHECK (settings->saveIfNeeded());

    const auto saved = tidewell::readSettingsFile (file);
    TIDEWELL_FUZZ_CHECK (saved.has_value() && (*saved)[tidewell::refreshRateKey] == "24");
    return 0;
}
