// Arbitrary version-file bodies: the release-line parsing and the version comparison
// never crash or hang, and the comparison is a strict order on whatever they are given.

#include "foundation/PluginIdentity.h"
#include "preferences/VersionCompare.h"
#include "preferences/VersionFile.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    tidewell::fuzz::initialiseFuzzingProcess();

    const auto body = tidewell::decodeVersionFile (data, size);
    const auto listsNewer = tidewell::listsNewerRelease (body, tidewell::versionString);

    // The body's first two lines, compared as versions both ways.
    const auto lines = juce::StringArray::fromLines (body);
    const auto a = lines[0];
    const auto b = lines[1];

    TIDEWELL_FUZZ_CHECK (! tidewell::isNewerVersion (a, a));
    TIDEWELL_FUZZ_CHECK (! (tidewell::isNewerVersion (a, b) && tidewell::isNewerVersion (b, a)));

    // A body that names a newer release raises the flag whatever bytes come before it.
    if (! listsNewer)
    {
        std::string withRelease (reinterpret_cast<const char*> (data), size);
        withRelease += "\nTidewell: 999\n";
        TIDEWELL_FUZZ_CHECK (tidewell::listsNewerRelease (tidewell::decodeVersionFile (withRelease.data(), withRelease.size()),
                                                          tidewell::versionString));
    }

    return 0;
}
