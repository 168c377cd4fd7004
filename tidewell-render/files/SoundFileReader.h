#pragma once

#include "tidewell-render/files/DecodedFileReader.h"
#include "tidewell-render/files/OutputDepths.h"
#include "tidewell-render/files/Resampler.h"

#include <sndfile.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace tidewell::render
{
/** Streams interleaved float frames out of any file libsndfile reads (WAV, AIFF, FLAC,
    Ogg Vorbis/Opus, MP3), one block at a time, and out of what it does not read but FFmpeg
    does (M4A/AAC, the sound of a video file) through DecodedFileReader. */
class SoundFileReader
{
public:
    /** Opens the file; throws RenderFailure (badInput) if it is missing, unreadable, empty,
        not audio or has more than two channels. With `rateHz`, frames come at that rate
        (Resampler), whatever the file's. */
    explicit SoundFileReader (const std::string& path, std::optional<int> rateHz = std::nullopt);
    ~SoundFileReader();

    SoundFileReader (const SoundFileReader&) = delete;
    SoundFileReader& operator= (const SoundFileReader&) = delete;

    /** Reads up to `frames` frames; returns how many were read, 0 at the end. */
    int read (float* interleaved, int frames);

    int channels() const noexcept { return decoded != nullptr ? decoded->channels() : info.channels; }
    double sampleRate() const noexcept { return resampler != nullptr ? *convertedRate : fileSampleRate(); }
    std::int64_t lengthInFrames() const noexcept { return resampler != nullptr ? resampler->convertedLength (fileLength()) : fileLength(); }

    /** The integer or float depth that keeps this file's precision. */
    OutputDepth naturalDepth() const noexcept;

private:
    double fileSampleRate() const noexcept { return decoded != nullptr ? decoded->sampleRate() : info.samplerate; }
    std::int64_t fileLength() const noexcept { return decoded != nullptr ? decoded->lengthInFrames() : info.frames; }
    void open();
    int readFile (float* interleaved, int frames);

    SF_INFO info {};
    SNDFILE* file = nullptr;
    std::unique_ptr<DecodedFileReader> decoded;
    std::unique_ptr<Resampler> resampler;
    std::optional<int> convertedRate;
    std::string path;
};
} // namespace tidewell::render
