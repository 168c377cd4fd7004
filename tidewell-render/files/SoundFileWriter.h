#pragma once

#include "tidewell-render/CommandLine.h"

#include <sndfile.h>

#include <string>

namespace tidewell::render
{
/** Writes interleaved float frames as WAV (RF64 when it would pass 4 GiB) or FLAC, chosen
    by the target's extension, at 16 or 24 bits or 32-bit float. */
class SoundFileWriter
{
public:
    /** Checks that the target's extension and depth go together; throws RenderFailure (badOutput). */
    static int formatFor (const std::string& targetPath, OutputDepth depth, int channels = 2, long long expectedFrames = 0);

    /** The path's extension in lower case, with its dot: ".wav". */
    static std::string lowerCaseExtension (const std::string& path);

    /** Opens `path` (the temporary file) for writing in the format chosen for `targetPath`. */
    SoundFileWriter (const std::string& path, const std::string& targetPath, OutputDepth depth, int channels,
                     double sampleRate, long long expectedFrames);
    ~SoundFileWriter();

    SoundFileWriter (const SoundFileWriter&) = delete;
    SoundFileWriter& operator= (const SoundFileWriter&) = delete;

    void write (const float* interleaved, int frames);

    /** Flushes and closes the file; throws RenderFailure (renderFailed) if that fails. */
    void close();

private:
    SNDFILE* file = nullptr;
    std::string target;
};
} // namespace tidewell::render
