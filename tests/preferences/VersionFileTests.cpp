/*
 * Tests the path from downloaded bytes to the decision whether a newer release exists: bytes are
 * decoded to text, release lines are picked out of the text, and their versions are compared with
 * the current one. Each test walks a table of cases, with 1.1.4 as the current release where one
 * is needed.
 */
#include "preferences/VersionFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The versions are expected in file order, and an empty list means that no line qualifies.
struct ReleaseLineCase
{
    const char* description;
    const char* text;
    std::vector<std::string> versions;
};

const ReleaseLineCase releaseLineCases[] = {
    { "space after the colon", "Tidewell: 1.2.0", { "1.2.0" } },
    { "no space after the colon", "Tidewell:1.2", { "1.2" } },
    { "white space around the number", "Tidewell: \t 1.2 \t", { "1.2" } },
    { "lower-case product name", "tidewell: 9.9", {} },
    { "not at the start of the line", " Tidewell: 9.9", {} },
    { "no colon", "Tidewell 9.9", {} },
    { "longer name", "TidewellPro: 9.9", {} },
    { "several lines, LF", "# latest\nTidewell: 1.0\nOther: 3.0\nTidewell: 1.2\n", { "1.0", "1.2" } },
    { "CR", "Other: 3.0\rTidewell: 1.2\rTidewell: 1.3", { "1.2", "1.3" } },
    { "CR LF", "Tidewell: 1.2\r\n\r\nTidewell: 1.3\r\n", { "1.2", "1.3" } },
    { "empty file", "", {} },
    { "an error page", "<html><body>404 Not Found</body></html>", {} },
};
} // namespace

TEST (VersionFile, FindsTheReleaseLines)
{
    for (const auto& c : releaseLineCases)
    {
        SCOPED_TRACE (c.description);
        std::vector<std::string> found;

        // Converted to std::string so that the whole list can be compared with the table in one
        // check.
        for (const auto& version : tidewell::findReleaseVersions (c.text))
            found.push_back (version.toStdString());

        EXPECT_EQ (found, c.versions);
    }
}

TEST (VersionFile, AnyNewerReleaseLineCounts)
{
    // One newer line is enough wherever it stands: 1.0 and 1.2 give true in both orders, while 1.1
    // and 1.0.9 are both older than 1.1.4.
    const struct
    {
        const char* text;
        bool listsNewer;
    } cases[] = {
        { "Tidewell: 1.1.4\n", false },
        { "Tidewell:1.2\n", true },
        { "tidewell: 9.9\n", false },
        { "Tidewell: 1.0\nTidewell: 1.2\n", true },
        { "Tidewell: 1.2\nTidewell: 1.0\n", true },
        { "Tidewell: 1.1\r\nTidewell: 1.0.9\r\n", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (tidewell::listsNewerRelease (c.text, "1.1.4"), c.listsNewer);
    }
}

/** The downloaded bytes decode so that nothing before a release line can hide it: malformed
    UTF-8 (the first case is what the fuzzer found), a zero byte, Latin-1 text, a sequence cut
    off before the line break; and well-formed UTF-8 keeps its characters. */
TEST (VersionFile, NoBytesBeforeAReleaseLineHideIt)
{
    // Malformed input is expected byte by byte as Latin-1, so e2 82 becomes U+00E2 and U+0082. A
    // zero byte becomes U+FFFD, and a leading byte order mark is dropped. The explicit length 3
    // keeps the zero byte inside the string. Some literals are split because a following "b" or
    // "C" would otherwise be read as part of the hex escape.
    const struct
    {
        std::string bytes;
        const char* expectedUtf8;
    } cases[] = {
        { "Tidewell:\xe0\xce\xd1\xd2.0\nPPPPPP", "Tidewell:\xc3\xa0\xc3\x8e\xc3\x91\xc3\x92.0\nPPPPPP" },
        { std::string ("a\0b", 3), "a\xef\xbf\xbd"
                                   "b" },
        { "Caf\xe9", "Caf\xc3\xa9" },
        { "\xe2\x82", "\xc3\xa2\xc2\x82" },
        { "\xef\xbb\xbf"
          "Caf\xc3\xa9",
          "Caf\xc3\xa9" },
    };
    // The line break directly follows the case's bytes. A decoder that took it as the rest of a
    // cut-off sequence would join the release line to the text before it, where it no longer
    // counts.
    const std::string releaseLine = "\nTidewell: 9.9\n";

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::PrintToString (c.bytes));
        const auto body = c.bytes + releaseLine;
        // The size is passed along because a zero byte in the body does not mark its end.
        const auto text = tidewell::decodeVersionFile (body.data(), body.size());

        EXPECT_EQ (text, juce::String::fromUTF8 (c.expectedUtf8) + releaseLine);
        EXPECT_TRUE (tidewell::listsNewerRelease (text, "1.1.4"));
    }
}
