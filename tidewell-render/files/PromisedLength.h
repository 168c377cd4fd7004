#pragma once

#include <sndfile.h>

#include <cstdint>
#include <optional>
#include <string>

namespace tidewell::render
{
/** How many frames a WAV, RF64 or AIFF file's own header promises, read from its chunks, for
    a file libsndfile has opened as `info`. libsndfile quietly shortens its count to the
    audio that is there, so a file cut short would otherwise pass as a whole one. Nothing for
    other formats, for encodings without a fixed frame size, and for a WAV whose data size is
    the mark ffmpeg (0xFFFFFFFF) or sox (0x7FFFF000) write for a file streamed through a pipe,
    which promises no length. Reads at
    most a few dozen chunk headers, never past the end of the file. */
std::optional<std::int64_t> framesTheHeaderPromises (const std::string& path, const SF_INFO& info);
} // namespace tidewell::render
