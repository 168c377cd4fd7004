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
    does (M4A/AAC, the sound of a video file) through DecodedFileReader; it refuses a damaged
    one as it would a file that is not audio: every reader of input files shares these checks. */
class SoundFileReader
{
public:
    /** What the file is read for: both take mono and stereo files only. */
    enum class Use
    {
        leveling,
        measuring
    };

    /** Opens the file; throws RenderFailure (badInput) if it is missing, unreadable, empty,
        not audio, cut short of the length its header promises, at a sample rate outside
        SupportedSampleRates or has more than two channels.
        `shownName` is the name messages give it (default: the path). With `rateHz`, frames
        come at that rate (Resampler), whatever the file's. */
    explicit SoundFileReader (const std::string& path, Use use = Use::leveling, const std::string& shownName = {},
                              std::optional<int> rateHz = std::nullopt);
    ~SoundFileReader();

    SoundFileReader (const SoundFileReader&) = delete;
    SoundFileReader& operator= (const SoundFileReader&) = delete;

    /** Reads up to `frames` frames; returns how many were read, 0 at the end. A sample that is
        not a number (NaN or infinite) arrives as silence and is counted. At the end it throws
        RenderFailure (badInput) if the file gave no audio at all, or less than its header
        promised. */
    int read (float* interleaved, int frames);

    int channels() const noexcept { return decoded != nullptr ? decoded->channels() : info.channels; }
    double sampleRate() const noexcept { return resampler != nullptr ? *convertedRate : fileSampleRate(); }
    std::int64_t lengthInFrames() const noexcept { return resampler != nullptr ? resampler->convertedLength (fileLength()) : fileLength(); }

    /** Samples read so far that were NaN or infinite, and arrived as silence. */
    std::int64_t nonFiniteSamples() const noexcept { return nonFinite; }

    /** The integer or float depth that keeps this file's precision. */
    OutputDepth naturalDepth() const noexcept;

    /** The sample rates the plug-in levels, in Hz. */
    struct SupportedSampleRates
    {
        static constexpr int lowest = 8000, highest = 768000;
    };

private:
    double fileSampleRate() const noexcept { return decoded != nullptr ? decoded->sampleRate() : info.samplerate; }
    std::int64_t fileLength() const noexcept { return decoded != nullptr ? decoded->lengthInFrames() : info.frames; }
    int readFile (float* interleaved, int frames);
    void checkTheEnd();

    struct Closer
    {
        void operator() (SNDFILE* open) const noexcept { sf_close (open); }
    };

    SF_INFO info {};
    std::unique_ptr<SNDFILE, Closer> file; // closed however the constructor ends
    std::unique_ptr<DecodedFileReader> decoded;
    std::unique_ptr<Resampler> resampler;
    std::optional<int> convertedRate;
    std::string path, shown;
    bool isMpeg = false;
    std::int64_t framesDelivered = 0, nonFinite = 0;
};
} // namespace tidewell::render
