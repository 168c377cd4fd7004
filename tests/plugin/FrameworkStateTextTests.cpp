/*
 * Holds isSafeForFrameworkStateReader to both of its duties: it must let through the text JUCE
 * itself writes for a memory block, and refuse text whose claimed size does not match its data.
 * Text that the reader would not act on counts as safe too.
 */
#include "plugin/lv2/FrameworkStateText.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <string>

using tidewell::lv2::isSafeForFrameworkStateReader;

namespace
{
// The size is passed on, so zero bytes inside the text reach the check.
bool isSafe (const std::string& text) { return isSafeForFrameworkStateReader (text.data(), text.size()); }
} // namespace

TEST (FrameworkStateText, PassesWhatTheFrameworkWritesForAnyBlock)
{
    juce::Random random (17);

    // The small sizes cover each way the bytes can fill six-bit characters: 3 bytes fill 4
    // exactly, while 1 and 2 bytes leave spare bits.
    for (const auto size : { 0, 1, 2, 3, 4, 5, 6, 7, 100, 1000, 4093, 65536 })
    {
        juce::MemoryBlock block (static_cast<std::size_t> (size));

        for (int i = 0; i < size; ++i)
            static_cast<char*> (block.getData())[i] = static_cast<char> (random.nextInt (256));

        const auto text = block.toBase64Encoding();
        EXPECT_TRUE (isSafe (text.toStdString())) << size;
        EXPECT_TRUE (isSafe (text.toStdString() + std::string (1, '\0'))) << size << " with its terminator";
    }
}

TEST (FrameworkStateText, PassesTextTheReaderIgnoresAnyway)
{
    // The explicit length of 4 keeps what follows the leading zero byte, which stands before the
    // dot.
    for (const std::string& text : { std::string(), std::string ("no dot here"), std::string ("12345"), std::string ("\0.-1", 4) })
        EXPECT_TRUE (isSafe (text)) << text;

    EXPECT_TRUE (isSafeForFrameworkStateReader (nullptr, 0));
}

TEST (FrameworkStateText, RefusesSizesTheReaderWouldAllocateBlindly)
{
    // Three bytes take exactly four characters, so "3.AA" is too short and "3.AAAAAAAA" too long.
    const struct
    {
        const char* name;
        std::string text;
    } cases[] = {
        { "negative", "-1.AAAA" },
        { "most negative", "-2147483648." },
        { "past 32 bits", "4294967295.A" },
        { "many digits", "99999999999999999999.A" },
        { "two gigabytes, no data", "2000000000." },
        { "ten megabytes, no data", "9999999." },
        { "leading space", " 12.AAAAAAAAAAAAAAAA" },
        { "plus sign", "+3.AAAA" },
        { "no size", ".AAAA" },
        { "characters outside the alphabet", "3.AA!A" },
        { "more data than the size", "3.AAAAAAAA" },
        { "less data than the size", "3.AA" },
        { "data cut by a zero byte", std::string ("3.AA\0AA", 7) },
    };

    for (const auto& c : cases)
        EXPECT_FALSE (isSafe (c.text)) << c.name;
}
