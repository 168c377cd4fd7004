#include "preferences/VersionCompare.h"

#include <gtest/gtest.h>

namespace
{
struct VersionCase
{
    const char* candidate;
    bool isNewerThan114;
};

// The current release is 1.1.4; each candidate is what a version file might name.
constexpr VersionCase versionCases[] = {
    { "1.1.5", true },
    { "1.2", true },
    { "2", true },
    { "1.1.4.1", true },
    { "1.1.10", true },
    { "1.1.4", false },
    { "1.1", false },
    { "1.0.9", false },
    { "0.9.9", false },
    { "", false },
    { "1.1.4b", false }, // the last component reads as 4
    { "v2.0", false }, // the first component reads as 0
    { "-2147483648", false }, // a hostile number is just a very small one
    { "+2", true }, // a sign is allowed
};
} // namespace

TEST (VersionCompare, OrdersVersionsComponentByComponent)
{
    for (const auto& c : versionCases)
    {
        SCOPED_TRACE (c.candidate);
        EXPECT_EQ (tidewell::isNewerVersion (c.candidate, "1.1.4"), c.isNewerThan114);
    }
}

TEST (VersionCompare, NoVersionIsNewerThanItself)
{
    for (const auto& c : versionCases)
    {
        SCOPED_TRACE (c.candidate);
        EXPECT_FALSE (tidewell::isNewerVersion (c.candidate, c.candidate));
    }
}
