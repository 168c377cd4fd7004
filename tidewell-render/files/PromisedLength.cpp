/*
 * Works out a sound file's length from its own chunk headers, without decoding audio. The encoding
 * gives the bytes per sample, the twelve-byte form header picks the walker for WAVE or AIFF, and
 * the walker steps from chunk to chunk until it meets the one that holds the size. Both walkers
 * use a reader that only moves forward, so they must start right after the form header. WAVE sizes
 * are bytes and are divided into frames; AIFF states frames directly.
 */
#include "tidewell-render/files/PromisedLength.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <iterator>

namespace tidewell::render
{
namespace
{
// Caps the walk, so a file full of tiny chunks ends with no answer after 64 headers.
constexpr int maxChunksBeforeTheAudio = 64;
// What programs writing to a pipe put for the data size they cannot know: ffmpeg's and sox's.
constexpr std::uint32_t streamedDataSizes[] = { 0xFFFFFFFF, 0x7FFFF000 };

bool isStreamedDataSize (std::uint32_t size)
{
    return std::find (std::begin (streamedDataSizes), std::end (streamedDataSizes), size) != std::end (streamedDataSizes);
}

// Block-coded encodings such as ADPCM have no fixed whole number of bytes per sample, so they fall
// to the default and no length is worked out.
std::optional<int> bytesPerSample (int format)
{
    switch (format & SF_FORMAT_SUBMASK)
    {
        case SF_FORMAT_PCM_S8:
        case SF_FORMAT_PCM_U8:
        case SF_FORMAT_ULAW:
        case SF_FORMAT_ALAW:
            return 1;
        case SF_FORMAT_PCM_16:
            return 2;
        case SF_FORMAT_PCM_24:
            return 3;
        case SF_FORMAT_PCM_32:
        case SF_FORMAT_FLOAT:
            return 4;
        case SF_FORMAT_DOUBLE:
            return 8;
        default:
            return std::nullopt;
    }
}

class ChunkReader
{
public:
    explicit ChunkReader (const std::string& path) : file (path, std::ios::binary) {}

    bool read (void* destination, std::size_t bytes)
    {
        return static_cast<bool> (file.read (static_cast<char*> (destination), static_cast<std::streamsize> (bytes)));
    }

    // Seeking beyond the end can succeed on a file stream; it is the next read that fails then.
    bool skip (std::uint64_t bytes) { return static_cast<bool> (file.seekg (static_cast<std::streamoff> (bytes), std::ios::cur)); }

private:
    std::ifstream file;
};

std::uint32_t littleEndian32 (const unsigned char* b)
{
    return static_cast<std::uint32_t> (b[0]) | static_cast<std::uint32_t> (b[1]) << 8 | static_cast<std::uint32_t> (b[2]) << 16
        | static_cast<std::uint32_t> (b[3]) << 24;
}

std::uint32_t bigEndian32 (const unsigned char* b)
{
    return static_cast<std::uint32_t> (b[0]) << 24 | static_cast<std::uint32_t> (b[1]) << 16 | static_cast<std::uint32_t> (b[2]) << 8
        | static_cast<std::uint32_t> (b[3]);
}

std::uint64_t littleEndian64 (const unsigned char* b)
{
    return littleEndian32 (b) | (static_cast<std::uint64_t> (littleEndian32 (b + 4)) << 32);
}

/** The data chunk's size in bytes of a RIFF or RF64 WAVE file. */
std::optional<std::uint64_t> waveDataBytes (ChunkReader& reader, bool isRf64)
{
    std::optional<std::uint64_t> rf64DataBytes;

    for (int chunk = 0; chunk < maxChunksBeforeTheAudio; ++chunk)
    {
        std::array<unsigned char, 8> header {};

        if (! reader.read (header.data(), header.size()))
            return std::nullopt;

        const auto size = littleEndian32 (header.data() + 4);

        if (std::memcmp (header.data(), "ds64", 4) == 0 && size >= 16)
        {
            std::array<unsigned char, 16> sizes {};

            // The first 16 bytes are read already; the rest of the chunk, plus the pad byte that
            // follows an odd size, is skipped. For size 28 that is 12 bytes.
            if (! reader.read (sizes.data(), sizes.size()) || ! reader.skip (size - 16 + (size & 1)))
                return std::nullopt;

            // ds64 starts with the 64-bit RIFF size, so the data size is at offset 8.
            rf64DataBytes = littleEndian64 (sizes.data() + 8);
            continue;
        }

        if (std::memcmp (header.data(), "data", 4) == 0)
        {
            // In RF64 this value says the real size is in ds64, so it is tested before the
            // streamed marks, which include the same number. Without an earlier ds64 the result is
            // empty.
            if (isRf64 && size == 0xFFFFFFFF)
                return rf64DataBytes;

            return isStreamedDataSize (size) ? std::nullopt : std::optional<std::uint64_t> (size);
        }

        // Widened to 64 bits first, since 0xFFFFFFFF plus its pad byte would wrap to 0.
        if (! reader.skip (static_cast<std::uint64_t> (size) + (size & 1)))
            return std::nullopt;
    }

    return std::nullopt;
}

/** The frame count in the COMM chunk of an AIFF or AIFF-C file. */
std::optional<std::uint64_t> aiffFrames (ChunkReader& reader)
{
    for (int chunk = 0; chunk < maxChunksBeforeTheAudio; ++chunk)
    {
        std::array<unsigned char, 8> header {};

        if (! reader.read (header.data(), header.size()))
            return std::nullopt;

        const auto size = bigEndian32 (header.data() + 4);

        if (std::memcmp (header.data(), "COMM", 4) == 0 && size >= 6)
        {
            std::array<unsigned char, 6> common {};
            // Two bytes of channel count come before the 32-bit frame count, hence the offset.
            return reader.read (common.data(), common.size()) ? std::optional<std::uint64_t> (bigEndian32 (common.data() + 2)) : std::nullopt;
        }

        if (! reader.skip (static_cast<std::uint64_t> (size) + (size & 1)))
            return std::nullopt;
    }

    return std::nullopt;
}
} // namespace

std::optional<std::int64_t> framesTheHeaderPromises (const std::string& path, const SF_INFO& info)
{
    const auto major = info.format & SF_FORMAT_TYPEMASK;
    const auto sampleBytes = bytesPerSample (info.format);

    if (! sampleBytes || info.channels <= 0)
        return std::nullopt;

    ChunkReader reader (path);
    std::array<unsigned char, 12> form {};

    if (! reader.read (form.data(), form.size()))
        return std::nullopt;

    if ((major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX || major == SF_FORMAT_RF64) && std::memcmp (form.data() + 8, "WAVE", 4) == 0)
    {
        const auto isRf64 = std::memcmp (form.data(), "RF64", 4) == 0;

        if (! isRf64 && std::memcmp (form.data(), "RIFF", 4) != 0)
            return std::nullopt;

        const auto bytes = waveDataBytes (reader, isRf64);
        // Stereo 24-bit audio has 3 * 2 = 6 bytes a frame, so 605 data bytes promise 100 frames;
        // the division drops the partial one. Neither factor can be zero, as both were checked
        // above.
        const auto frameBytes = static_cast<std::uint64_t> (*sampleBytes) * static_cast<std::uint64_t> (info.channels);
        return bytes ? std::optional<std::int64_t> (static_cast<std::int64_t> (*bytes / frameBytes)) : std::nullopt;
    }

    if (major == SF_FORMAT_AIFF && std::memcmp (form.data(), "FORM", 4) == 0
        && (std::memcmp (form.data() + 8, "AIFF", 4) == 0 || std::memcmp (form.data() + 8, "AIFC", 4) == 0))
    {
        const auto frames = aiffFrames (reader);
        return frames ? std::optional<std::int64_t> (static_cast<std::int64_t> (*frames)) : std::nullopt;
    }

    return std::nullopt;
}
} // namespace tidewell::render
