#pragma once

#include "tidewell-render/CommandLine.h"

#include <sndfile.h>

#include <cstdint>
#include <string>

namespace tidewell::render
{
/** Streams interleaved float frames out of any file libsndfile reads (WAV, AIFF, FLAC,
    Ogg Vorbis/Opus, MP3), one block at a time. */
class SoundFileReader
{
public:
    /** Opens the file; throws RenderFailure (badInput) if it is missing, unreadable, empty,
        not audio or has more than two channels. */
    explicit SoundFileReader (const std::string& path);
    ~SoundFileReader();

    SoundFileReader (const SoundFileReader&) = delete;
    SoundFileReader& operator= (const SoundFileReader&) = delete;

    /** Reads up to `frames` frames; returns how many were read, 0 at the end. */
    int read (float* interleaved, int frames);

    int channels() const noexcept { return info.channels; }
    double sampleRate() const noexcept { return info.samplerate; }
    std::int64_t lengthInFrames() const noexcept { return info.frames; }

    /** The integer or float depth that keeps this file's precision. */
    OutputDepth naturalDepth() const noexcept;

private:
    SF_INFO info {};
    SNDFILE* file = nullptr;
    std::string path;
};
} // namespace tidewell::render
