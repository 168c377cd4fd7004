#pragma once

#include "tidewell-render/files/EncodedFileWriter.h"
#include "tidewell-render/files/OutputDepths.h"

#include <sndfile.h>

#include <memory>
#include <string>

namespace tidewell::render
{
/** Writes interleaved float frames in the output format the target's extension names
    (OutputFormats.h): WAV or FLAC through libsndfile, at 16 or 24 bits or 32-bit float, or
    MP3, Opus, Vorbis or M4A encoded by EncodedFileWriter at `bitRate`. */
class SoundFileWriter
{
public:
    /** Checks that the target's extension and depth go together; throws RenderFailure (badOutput).
        Returns libsndfile's format, or 0 for a format FFmpeg encodes. */
    static int formatFor (const std::string& targetPath, OutputDepth depth, int channels = 2, long long expectedFrames = 0);

    /** Opens `path` (the temporary file) for writing in the format chosen for `targetPath`;
        messages name `shownName` (default: the target). An M4A is written with the chapters of
        `chapters`, which TagLib cannot add afterwards. */
    SoundFileWriter (const std::string& path, const std::string& targetPath, OutputDepth depth, int channels,
                     double sampleRate, long long expectedFrames, const std::string& shownName = {}, const BitRateChoice& bitRate = {},
                     const CarriedTags* chapters = nullptr);
    ~SoundFileWriter();

    SoundFileWriter (const SoundFileWriter&) = delete;
    SoundFileWriter& operator= (const SoundFileWriter&) = delete;

    void write (const float* interleaved, int frames);

    /** Flushes and closes the file; throws RenderFailure (renderFailed) if that fails. */
    void close();

    /** Whether the file is encoded with loss, so that what it holds must be decoded to be known. */
    bool encodes() const noexcept { return encoded != nullptr; }

    /** The file being written (the temporary one), and the name messages give it. */
    const std::string& writtenPath() const noexcept { return path; }
    const std::string& shownPath() const noexcept { return target; }

    /** The settings a lossy target is encoded with. */
    static EncodingSettings encodingFor (LossyCodec codec, int channels, const BitRateChoice& bitRate);

private:
    SNDFILE* file = nullptr;
    std::unique_ptr<EncodedFileWriter> encoded;
    std::string path, target;
    bool mendsFloatHeader = false;
};
} // namespace tidewell::render
