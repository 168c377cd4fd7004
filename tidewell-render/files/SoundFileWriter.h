#pragma once

#include "tidewell-render/files/OutputDepths.h"

#include <sndfile.h>

#include <string>

namespace tidewell::render
{
/** Writes interleaved float frames in the output format the target's extension names
    (OutputFormats.h), at 16 or 24 bits or 32-bit float. */
class SoundFileWriter
{
public:
    /** Checks that the target's extension and depth go together; throws RenderFailure (badOutput). */
    static int formatFor (const std::string& targetPath, OutputDepth depth, int channels = 2, long long expectedFrames = 0);

    /** Opens `path` (the temporary file) for writing in the format chosen for `targetPath`;
        messages name `shownName` (default: the target). */
    SoundFileWriter (const std::string& path, const std::string& targetPath, OutputDepth depth, int channels,
                     double sampleRate, long long expectedFrames, const std::string& shownName = {});
    ~SoundFileWriter();

    SoundFileWriter (const SoundFileWriter&) = delete;
    SoundFileWriter& operator= (const SoundFileWriter&) = delete;

    void write (const float* interleaved, int frames);

    /** Flushes and closes the file; throws RenderFailure (renderFailed) if that fails. */
    void close();

private:
    SNDFILE* file = nullptr;
    std::string path, target;
    bool mendsFloatHeader = false;
};
} // namespace tidewell::render
