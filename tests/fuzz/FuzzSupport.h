#pragma once

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>

namespace tidewell::fuzz
{
/** Sets up what every harness needs once per process: the framework's message loop and
    singletons, and a home folder of its own so that no settings file of the user's is read
    or written. */
inline void initialiseFuzzingProcess()
{
    // Never destroyed: the framework's shutdown at exit would run after the function-local
    // statics it created later had already gone.
    static const auto* juceInitialiser = new juce::ScopedJuceInitialiser_GUI();
    static const auto home = [] {
        auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("tidewell-fuzz-home", "", false);
        folder.createDirectory();

        for (const auto* variable : { "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME" })
            setenv (variable, folder.getFullPathName().toRawUTF8(), 1);

        return folder;
    }();
    juce::ignoreUnused (juceInitialiser, home);
}

/** A broken property: reported and turned into a crash, which the fuzzer records with the
    input that caused it. */
[[noreturn]] inline void fail (const char* what, const char* file, int line)
{
    std::fprintf (stderr, "fuzz check failed: %s (%s:%d)\n", what, file, line);
    std::abort();
}
} // namespace tidewell::fuzz

#define TIDEWELL_FUZZ_CHECK(condition) \
 ((condition) ? static_cast<void> (0) : tidewell::fuzz::fail (#condition, __FILE__, __LINE__))
