// The lilv host's tests run with HOME and the XDG folders in a fresh temporary folder, so
// nothing the plug-in does can reach the user's files, and away from stray X displays.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

int main (int argc, char** argv)
{
    std::string home = (std::filesystem::temp_directory_path() / "tidewell-lv2-test-home.XXXXXX").string();

    if (mkdtemp (home.data()) == nullptr)
        return 2;

    for (const char* variable : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME" })
        setenv (variable, (home + "/" + variable).c_str(), 1);

    setenv ("HOME", home.c_str(), 1);

    // The plug-in's message thread opens an X connection; with DISPLAY unset the framework
    // takes ":0", which may be the private display of a window test running alongside, and
    // the process ends with that display. Tests that want a display are given one.
    if (const auto* display = std::getenv ("DISPLAY"); display == nullptr || *display == '\0')
        setenv ("DISPLAY", "unix:65535", 1);

    testing::InitGoogleTest (&argc, argv);
    const int result = RUN_ALL_TESTS();

    std::error_code ignored;
    std::filesystem::remove_all (home, ignored);
    return result;
}
