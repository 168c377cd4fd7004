// Hostile media files through tidewell-render's readers of untrusted bytes: FFmpeg's demuxers
// and decoders under the input's short lists of containers and codecs (DecodedFileReader and
// the container's chapters) and TagLib's tag readers with the cleaning (readTags). Whatever
// the bytes, a reader refuses with RenderFailure or reads, and what comes out is clean: tag
// names and texts as cleaned, bounded counts, chapters in order within their bounds, one or
// two channels at a positive rate. The bytes live in a memory file, so nothing is written to
// disk and nothing is left behind by a crash or a kill; TagLib and FFmpeg open it by its
// /proc name, as they open any path.

#include "foundation/RenderFailure.h"
#include "tidewell-render/files/CarriedTags.h"
#include "tidewell-render/files/DecodedFileReader.h"
#include "tidewell-render/files/TagFile.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// A few seconds of audio is all a seed holds; more would only spend the time limit decoding.
constexpr int framesPerRead = 4096;
constexpr std::int64_t mostFramesDecoded = 1 << 19;

[[noreturn]] void fail (const char* what, int line)
{
    std::fprintf (stderr, "fuzz check failed: %s (MediaFileFuzzer.cpp:%d)\n", what, line);
    std::abort();
}

#define MEDIA_FUZZ_CHECK(condition) ((condition) ? static_cast<void> (0) : fail (#condition, __LINE__))

/** The memory file the input is put in, and the name the readers open it by. */
const std::string& memoryFilePath (int& descriptor)
{
    static int file = -1;
    static const std::string path = [] {
        file = memfd_create ("tidewell-fuzz-media", MFD_CLOEXEC);

        if (file < 0)
            fail ("memfd_create", __LINE__);

        return "/proc/self/fd/" + std::to_string (file);
    }();
    descriptor = file;
    return path;
}

void putIntoFile (int descriptor, const std::uint8_t* data, std::size_t size)
{
    if (ftruncate (descriptor, 0) != 0)
        fail ("ftruncate", __LINE__);

    for (std::size_t done = 0; done < size;)
    {
        const auto written = pwrite (descriptor, data + done, size - done, static_cast<off_t> (done));

        if (written <= 0)
            fail ("pwrite", __LINE__);

        done += static_cast<std::size_t> (written);
    }
}

void checkTags (const tidewell::render::CarriedTags& tags)
{
    using namespace tidewell::render;
    MEDIA_FUZZ_CHECK (tags.properties.size() <= mostTagValues);
    MEDIA_FUZZ_CHECK (tags.pictures.size() <= mostTagValues);
    MEDIA_FUZZ_CHECK (tags.chapters.size() <= mostChapters);

    for (const auto& [name, values] : tags.properties)
    {
        MEDIA_FUZZ_CHECK (isCleanTagName (name));
        MEDIA_FUZZ_CHECK (! isChapterFieldName (name));
        MEDIA_FUZZ_CHECK (! values.empty() && values.size() <= mostTagValues);

        for (const auto& value : values)
            MEDIA_FUZZ_CHECK (! value.empty() && value.size() <= longestTagTextBytes && cleanTagText (value) == value);
    }

    for (const auto& picture : tags.pictures)
    {
        MEDIA_FUZZ_CHECK (! picture.data.empty() && picture.data.size() <= largestPictureBytes);
        MEDIA_FUZZ_CHECK (isCleanTagName (picture.mimeType));
        MEDIA_FUZZ_CHECK (cleanTagText (picture.description) == picture.description);
        MEDIA_FUZZ_CHECK (picture.type >= 0 && picture.type <= 20);
    }

    for (std::size_t i = 0; i < tags.chapters.size(); ++i)
    {
        const auto& chapter = tags.chapters[i];
        MEDIA_FUZZ_CHECK (chapter.startMs >= 0 && chapter.startMs < 24LL * 3600 * 1000);
        MEDIA_FUZZ_CHECK (i == 0 || tags.chapters[i - 1].startMs < chapter.startMs);
        MEDIA_FUZZ_CHECK (chapter.title.size() <= longestChapterTitleBytes && cleanTagText (chapter.title) == chapter.title);
    }
}

void readAudio (const std::string& path)
{
    try
    {
        tidewell::render::DecodedFileReader reader (path);
        MEDIA_FUZZ_CHECK (reader.channels() == 1 || reader.channels() == 2);
        MEDIA_FUZZ_CHECK (reader.sampleRate() > 0.0 && std::isfinite (reader.sampleRate()));
        MEDIA_FUZZ_CHECK (reader.lengthInFrames() >= 1);

        std::vector<float> block (static_cast<std::size_t> (framesPerRead * reader.channels()));

        for (std::int64_t decoded = 0; decoded < mostFramesDecoded;)
        {
            const auto got = reader.read (block.data(), framesPerRead);
            MEDIA_FUZZ_CHECK (got >= 0 && got <= framesPerRead);

            if (got == 0)
                break;

            decoded += got;
        }
    }
    catch (const tidewell::render::RenderFailure& refused)
    {
        MEDIA_FUZZ_CHECK (refused.what()[0] != '\0');
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    int descriptor = -1;
    const auto& path = memoryFilePath (descriptor);
    putIntoFile (descriptor, data, size);

    auto tags = tidewell::render::readTags (path);
    checkTags (tags);
    tags.keepChaptersWithin (1000);

    for (const auto& chapter : tags.chapters)
        MEDIA_FUZZ_CHECK (chapter.startMs < 1000);

    readAudio (path);
    return 0;
}
