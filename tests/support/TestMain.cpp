#include "FreshTemporaryFolder.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace
{
/** Points HOME and the XDG folders at a fresh temporary folder, so that nothing a test
    does (settings files above all) can reach the user's own files. */
juce::File isolateUserFolders()
{
    const auto home = tidewell::test::makeFreshTemporaryFolder ("tidewell-test-home");

    if (! home.isDirectory())
    {
        std::perror ("tidewell tests: cannot make a temporary home");
        std::exit (1);
    }

    for (const auto* variable : { "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME" })
    {
        const auto path = std::string (variable) == "HOME" ? home : home.getChildFile (variable);
        setenv (variable, path.getFullPathName().toRawUTF8(), 1);
    }

    return home;
}

/** A test that is not given an X display must not find one: with DISPLAY unset the framework
    falls back to ":0", which may be the private display that another test's window session,
    running alongside, has started and is about to stop. */
void keepAwayFromStrayDisplays()
{
    if (const auto* display = std::getenv ("DISPLAY"); display == nullptr || *display == '\0')
        setenv ("DISPLAY", "unix:65535", 1);
}
} // namespace

int main (int argc, char** argv)
{
    const auto home = isolateUserFolders();
    keepAwayFromStrayDisplays();
    int result = 0;

    {
        const juce::ScopedJuceInitialiser_GUI juceInitialiser;
        testing::InitGoogleTest (&argc, argv);
        result = RUN_ALL_TESTS();
    }

    home.deleteRecursively();
    return result;
}
