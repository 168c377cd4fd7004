#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
/** Points HOME and the XDG folders at a fresh temporary folder, so that nothing a test
    does (settings files above all) can reach the user's own files. */
juce::File isolateUserFolders()
{
    auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getNonexistentChildFile ("tidewell-test-home", "", false);
    home.createDirectory();

    for (const auto* variable : { "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME" })
    {
        const auto path = std::string (variable) == "HOME" ? home : home.getChildFile (variable);
        setenv (variable, path.getFullPathName().toRawUTF8(), 1);
    }

    return home;
}
} // namespace

int main (int argc, char** argv)
{
    const auto home = isolateUserFolders();
    int result = 0;

    {
        const juce::ScopedJuceInitialiser_GUI juceInitialiser;
        testing::InitGoogleTest (&argc, argv);
        result = RUN_ALL_TESTS();
    }

    home.deleteRecursively();
    return result;
}
