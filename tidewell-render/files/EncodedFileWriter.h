#pragma once

#include "tidewell-render/files/CarriedTags.h"
#include "tidewell-render/files/LossyFormat.h"

#include <memory>
#include <string>

namespace tidewell::render
{
/** Encodes interleaved float frames into MP3, Ogg Opus, Ogg Vorbis or AAC in M4A with FFmpeg's
    libraries, at the settings' bit rate. The file carries the encoder's delay and padding
    (LAME's header, Opus's pre-skip and end trim, the M4A's edit list), so a decoder gives back
    exactly as many frames as were written. A rate the codec cannot hold (Opus: anything but
    48 kHz; MP3 above 48 kHz) is changed by libsoxr at its very-high quality on the way in. */
class EncodedFileWriter
{
public:
    /** Opens `path` for writing; throws RenderFailure (badOutput) if the codec refuses the
        settings or the file cannot be made. `targetPath` is the name used in messages. An M4A
        gets the chapters of `chapters` (if given) here, as TagLib writes none into an M4A; the
        other formats' chapters are tags, which TagFile writes. */
    EncodedFileWriter (const std::string& path, const std::string& targetPath, const EncodingSettings& settings,
                       int channels, double sampleRate, const CarriedTags* chapters = nullptr);
    ~EncodedFileWriter();

    EncodedFileWriter (const EncodedFileWriter&) = delete;
    EncodedFileWriter& operator= (const EncodedFileWriter&) = delete;

    void write (const float* interleaved, int frames);

    /** Flushes the encoder and finishes the file; throws RenderFailure (renderFailed). */
    void close();

    /** The rate the file is encoded at, which a codec may dictate. */
    int encodedSampleRate() const noexcept;

    /** The rate a codec encodes a `sampleRate` input at. */
    static int encodedRateFor (LossyCodec codec, int sampleRate) noexcept;

private:
    struct Encoder;
    std::unique_ptr<Encoder> encoder;
};
} // namespace tidewell::render
