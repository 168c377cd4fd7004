#include "tidewell-render/files/SoundFileWriter.h"

#include "foundation/RenderFailure.h"
#include "tidewell-render/files/OutputFormats.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace tidewell::render
{
namespace
{
[[noreturn]] void writeFailed (const std::string& why, const std::string& path)
{
    throw RenderFailure (ExitCode::renderFailed, "writing the output failed (" + why + "): " + inQuotes (path));
}
} // namespace

std::string SoundFileWriter::lowerCaseExtension (const std::string& path)
{
    auto extension = std::filesystem::path (path).extension().string();
    std::transform (extension.begin(), extension.end(), extension.begin(), [] (unsigned char c) { return static_cast<char> (std::tolower (c)); });
    return extension;
}

int SoundFileWriter::formatFor (const std::string& targetPath, OutputDepth depth, int channels, long long expectedFrames)
{
    const auto extension = lowerCaseExtension (targetPath);
    const auto subtype = depth == OutputDepth::int16 ? SF_FORMAT_PCM_16 : depth == OutputDepth::int24 ? SF_FORMAT_PCM_24
                                                                                                      : SF_FORMAT_FLOAT;
    const auto bytesPerSample = depth == OutputDepth::int16 ? 2 : depth == OutputDepth::int24 ? 3
                                                                                              : 4;

    // A plain WAV counts its bytes in 32 bits; longer files need RF64, which fewer programs read.
    constexpr long long largestWavBytes = 0xffffffffLL - (1 << 20);

    if (const auto* format = outputFormatForPath (targetPath); format != nullptr && format->codec)
        return 0;

    if (extension == ".wav")
        return (expectedFrames * channels * bytesPerSample > largestWavBytes ? SF_FORMAT_RF64 : SF_FORMAT_WAV) | subtype;

    if (extension == ".flac")
    {
        if (depth == OutputDepth::float32)
            throw RenderFailure (ExitCode::badOutput, "FLAC cannot hold float samples: use --depth 16 or 24 for " + inQuotes (targetPath));

        return SF_FORMAT_FLAC | subtype;
    }

    throw RenderFailure (ExitCode::badOutput, "cannot write " + (extension.empty() ? std::string ("a file without extension") : inQuotes (extension)) + " files (use " + outputExtensions() + "): " + inQuotes (targetPath));
}

EncodingSettings SoundFileWriter::encodingFor (LossyCodec codec, int channels, const BitRateChoice& bitRate)
{
    EncodingSettings settings;
    settings.codec = codec;
    settings.bitRateKbps = bitRate.kbps.value_or (defaultBitRateKbps (codec, channels));
    settings.variableBitRate = bitRate.variable;
    return settings;
}

SoundFileWriter::SoundFileWriter (const std::string& path, const std::string& targetPath, OutputDepth depth, int channels,
                                  double sampleRate, long long expectedFrames, const BitRateChoice& bitRate)
    : written (path), target (targetPath)
{
    if (const auto* format = outputFormatForPath (targetPath); format != nullptr && format->codec)
    {
        encoded = std::make_unique<EncodedFileWriter> (path, targetPath, encodingFor (*format->codec, channels, bitRate), channels, sampleRate);
        return;
    }

    SF_INFO info {};
    info.samplerate = static_cast<int> (sampleRate);
    info.channels = channels;
    info.format = formatFor (targetPath, depth, channels, expectedFrames);

    if (! sf_format_check (&info))
        throw RenderFailure (ExitCode::badOutput, "this format cannot hold " + std::to_string (channels) + " channels at " + std::to_string (info.samplerate) + " Hz: " + inQuotes (targetPath));

    file = sf_open (path.c_str(), SFM_WRITE, &info);

    if (file == nullptr)
        throw RenderFailure (ExitCode::badOutput, "cannot create the output (" + std::string (sf_strerror (nullptr)) + "): " + inQuotes (targetPath));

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

    if (sf_writef_float (file, interleaved, frames) != frames)
        writeFailed (sf_strerror (file), target);
}

void SoundFileWriter::close()
{
    if (encoded != nullptr)
        return encoded->close();

    const auto result = sf_close (file);
    file = nullptr;

    if (result != 0)
        writeFailed (sf_error_number (result), target);
}
} // namespace tidewell::render
