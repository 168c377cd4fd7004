/*
 * Writes float frames to a sound file, choosing the encoder by the target name's extension: lossy
 * formats go to the FFmpeg writer, the others to libsndfile. The name that decides the format can
 * differ from the path that is opened, and a third may replace it in messages. Later calls follow
 * whichever writer the constructor set up. For libsndfile output, close() reports late errors and
 * mends the header where needed; destruction alone closes the file without doing either.
 */
#include "tidewell-render/files/SoundFileWriter.h"

#include "foundation/ListText.h"
#include "foundation/RenderFailure.h"
#include "tidewell-render/files/FileExtension.h"
#include "tidewell-render/files/FloatWavHeader.h"
#include "tidewell-render/files/OutputFormats.h"

namespace tidewell::render
{
namespace
{
[[noreturn]] void writeFailed (const std::string& why, const std::string& path)
{
    throw RenderFailure (ExitCode::renderFailed, "writing the output failed (" + why + "): " + inQuotes (path));
}
} // namespace

int SoundFileWriter::formatFor (const std::string& targetPath, OutputDepth depth, int channels, long long expectedFrames)
{
    const auto* format = outputFormatOf (targetPath);

    if (format == nullptr)
    {
        const auto extension = lowerCaseExtension (targetPath);
        throw RenderFailure (ExitCode::badOutput, (extension.empty() ? std::string ("cannot tell the output format: the file name has no extension") : "cannot write " + inQuotes (extension) + " files") + " (use " + spokenList (outputFormatExtensions(), " or ") + "): " + inQuotes (targetPath));
    }

    if (depth == OutputDepth::float32 && ! format->holdsFloat)
        throw RenderFailure (ExitCode::badOutput, std::string (format->title) + " cannot hold float samples: use --depth " + spokenList (depthNames (true), " or ") + " for " + inQuotes (targetPath));

    if (format->codec)
        return 0; // FFmpeg encodes it

    // Any depth but int16 and int24 counts as float here, sameAsInput too.
    const auto subtype = depth == OutputDepth::int16 ? SF_FORMAT_PCM_16 : depth == OutputDepth::int24 ? SF_FORMAT_PCM_24
                                                                                                      : SF_FORMAT_FLOAT;
    const auto bytesPerSample = depth == OutputDepth::int16 ? 2 : depth == OutputDepth::int24 ? 3
                                                                                              : 4;
    // Stereo 24-bit takes 6 bytes a frame, so a WAV turns into RF64 beyond 715653119 frames, some
    // 4.1 hours at 48 kHz. The frame count is a long long, which makes the whole product 64-bit.
    // FLAC names no large format and never switches.
    const bool isLarge = format->largeFileSndfileFormat != 0 && expectedFrames * channels * bytesPerSample > format->largestBytes;
    return (isLarge ? format->largeFileSndfileFormat : format->sndfileFormat) | subtype;
}

EncodingSettings SoundFileWriter::encodingFor (LossyCodec codec, int channels, const BitRateChoice& bitRate)
{
    EncodingSettings settings;
    settings.codec = codec;
    // A rate the caller gave wins over the codec's default for this channel count.
    settings.bitRateKbps = bitRate.kbps.value_or (defaultBitRateKbps (codec, channels));
    settings.variableBitRate = bitRate.variable;
    return settings;
}

SoundFileWriter::SoundFileWriter (const std::string& filePath, const std::string& targetPath, OutputDepth depth, int channels,
                                  double sampleRate, long long expectedFrames, const std::string& shownName, const BitRateChoice& bitRate,
                                  const CarriedTags* chapters)
    : path (filePath), target (shownName.empty() ? targetPath : shownName)
{
    // An unknown extension passes this test and is refused by formatFor below.
    if (const auto* format = outputFormatOf (targetPath); format != nullptr && format->codec)
    {
        encoded = std::make_unique<EncodedFileWriter> (path, target, encodingFor (*format->codec, channels, bitRate), channels, sampleRate, chapters);
        return;
    }

    SF_INFO info {};
    info.samplerate = static_cast<int> (sampleRate);
    info.channels = channels;
    info.format = formatFor (targetPath, depth, channels, expectedFrames);

    if (! sf_format_check (&info))
        throw RenderFailure (ExitCode::badOutput, "this format cannot hold " + std::to_string (channels) + " channels at " + std::to_string (info.samplerate) + " Hz: " + inQuotes (target));

    // The steps after a successful open do not throw: file is a plain handle, and a constructor
    // that throws runs no destructor to close it.
    file = sf_open (path.c_str(), SFM_WRITE, &info);

    if (file == nullptr)
        throw RenderFailure (ExitCode::badOutput, "cannot create the output (" + std::string (sf_strerror (nullptr)) + "): " + inQuotes (target));

    // The same samples give the same bytes: libsndfile's PEAK chunk carries the time of
    // writing. A plain float WAV keeps it until close(), which turns it into padding.
    mendsFloatHeader = info.format == (SF_FORMAT_WAV | SF_FORMAT_FLOAT);

    // The comparison above is for equality, so float RF64 is among the formats written without the
    // chunk. This must be set before the first samples are written.
    if (! mendsFloatHeader)
        sf_command (file, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);

    // Out-of-range floats clip instead of wrapping round in integer formats.
    sf_command (file, SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
    sf_command (file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
}

SoundFileWriter::~SoundFileWriter()
{
    if (file != nullptr)
        sf_close (file);
}

void SoundFileWriter::write (const float* interleaved, int frames)
{
    if (encoded != nullptr)
        return encoded->write (interleaved, frames);

    // A short count is a failure too, such as on a full disk.
    if (sf_writef_float (file, interleaved, frames) != frames)
        writeFailed (sf_strerror (file), target);
}

void SoundFileWriter::close()
{
    if (encoded != nullptr)
        return encoded->close();

    // Closing ends the handle's life even when it reports an error, so the pointer is cleared
    // before the throw, or the destructor would close it again. The error is looked up by number
    // because no handle is left to ask. Mending waits until after this, since libsndfile can still
    // write the header while closing.
    const auto result = sf_close (file);
    file = nullptr;

    if (result != 0)
        writeFailed (sf_error_number (result), target);

    // A header laid out otherwise (another libsndfile) stays as it is: still a valid file.
    if (mendsFloatHeader)
        mendFloatWavHeader (path);
}
} // namespace tidewell::render
