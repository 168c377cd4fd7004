#pragma once

#include "tidewell-render/files/CarriedTags.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tidewell::render
{
/** Streams interleaved float frames out of the audio FFmpeg's libraries decode: AAC in M4A or
    MP4 (a phone's or a meeting recorder's take), the sound of a video file, and the formats
    the tool writes. Only a short list of containers and codecs is opened, from local files
    alone, so a file cannot lead the demuxer to another file or a network address. */
class DecodedFileReader
{
public:
    /** Opens the file's first audio stream; throws RenderFailure (badInput) if it is not
        audio FFmpeg reads, has no audio, or has more than two channels. Messages name
        `shownName` (default: the path). */
    explicit DecodedFileReader (const std::string& path, const std::string& shownName = {});
    ~DecodedFileReader();

    DecodedFileReader (const DecodedFileReader&) = delete;
    DecodedFileReader& operator= (const DecodedFileReader&) = delete;

    /** Reads up to `frames` frames; returns how many were read, 0 at the end. Throws
        RenderFailure (badInput) where the stream is damaged. */
    int read (float* interleaved, int frames);

    int channels() const noexcept;
    double sampleRate() const noexcept;

    /** The length the container gives (a count taken while decoding may differ slightly). */
    std::int64_t lengthInFrames() const noexcept;

private:
    struct Decoder;
    std::unique_ptr<Decoder> decoder;
};
/** The chapters of a file FFmpeg's demuxers read (an M4A's chapter track or Nero list, a
    Matroska file's), opened under the same short lists as the audio: start times in
    milliseconds and titles as the file gives them, at most mostChapters; none if the file is
    not one of those or has none. Never throws. */
std::vector<CarriedTags::Chapter> readContainerChapters (const std::string& path);
} // namespace tidewell::render
