#include "tidewell-render/files/FloatWavHeader.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace tidewell::render
{
namespace
{
// RIFF header, fmt chunk of 16 bytes, fact chunk of 4, then the PEAK chunk.
constexpr std::size_t fmtOffset = 12, factOffset = fmtOffset + 8 + 16, peakOffset = factOffset + 8 + 4;
constexpr std::size_t largestPeakChunk = 8 + 8 + 8 * 2; // version, time stamp, one value and position per channel
constexpr std::uint16_t ieeeFloatFormat = 3;

std::uint32_t littleEndian32 (const unsigned char* b)
{
    return static_cast<std::uint32_t> (b[0]) | static_cast<std::uint32_t> (b[1]) << 8 | static_cast<std::uint32_t> (b[2]) << 16
        | static_cast<std::uint32_t> (b[3]) << 24;
}

void putLittleEndian32 (unsigned char* b, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        b[i] = static_cast<unsigned char> (value >> (8 * i));
}

bool is (const unsigned char* b, const char* tag) { return std::memcmp (b, tag, 4) == 0; }
} // namespace

bool mendFloatWavHeader (const std::string& path)
{
    auto* file = std::fopen (path.c_str(), "r+b");

    if (file == nullptr)
        return false;

    std::array<unsigned char, peakOffset + largestPeakChunk> header {};
    const auto got = std::fread (header.data(), 1, header.size(), file);
    auto* b = header.data();

    const auto laidOutAsExpected = got >= peakOffset + 8 && is (b, "RIFF") && is (b + 8, "WAVE") && is (b + fmtOffset, "fmt ")
        && littleEndian32 (b + fmtOffset + 4) == 16 && static_cast<std::uint16_t> (b[fmtOffset + 8] | b[fmtOffset + 9] << 8) == ieeeFloatFormat
        && is (b + factOffset, "fact") && littleEndian32 (b + factOffset + 4) == 4 && is (b + peakOffset, "PEAK");
    const auto peakBytes = laidOutAsExpected ? littleEndian32 (b + peakOffset + 4) : 0;

    if (! laidOutAsExpected || peakBytes < 2 || peakOffset + 8 + peakBytes > got)
    {
        std::fclose (file);
        return false;
    }

    // fmt: 18 bytes, the last two an empty extension; fact moves up by two; the PEAK chunk's
    // place is padding, two bytes shorter, up to the data chunk, which stays where it was.
    std::array<unsigned char, peakOffset + largestPeakChunk> mended {};
    auto* m = mended.data();
    std::memcpy (m, b, fmtOffset + 8 + 16);
    putLittleEndian32 (m + fmtOffset + 4, 18);
    std::memcpy (m + factOffset + 2, b + factOffset, 8 + 4);
    std::memcpy (m + peakOffset + 2, "PAD ", 4);
    putLittleEndian32 (m + peakOffset + 6, peakBytes - 2);

    const auto length = peakOffset + 8 + peakBytes;
    const auto written = std::fseek (file, 0, SEEK_SET) == 0 && std::fwrite (m, 1, length, file) == length;
    return std::fclose (file) == 0 && written;
}
} // namespace tidewell::render
