#include "tidewell-render/files/SoundFileReader.h"

#include "foundation/RenderFailure.h"

#include <filesystem>

namespace tidewell::render
{
namespace
{
[[noreturn]] void badInput (const std::string& problem, const std::string& path)
{
    throw RenderFailure (ExitCode::badInput, problem + ": " + inQuotes (path));
}
} // namespace

SoundFileReader::SoundFileReader (const std::string& filePath, std::optional<int> rateHz) : path (filePath)
{
    open();

    if (rateHz && *rateHz != static_cast<int> (fileSampleRate()))
    {
        convertedRate = rateHz;
        resampler = std::make_unique<Resampler> (channels(), fileSampleRate(), *rateHz, [this] (float* frames, int count) { return readFile (frames, count); });
    }
}

void SoundFileReader::open()
{
    std::error_code error;
    const auto status = std::filesystem::status (path, error);

    if (! std::filesystem::exists (status))
        badInput ("input file not found", path);

    if (std::filesystem::is_directory (status))
        badInput ("input is a folder, not an audio file", path);

    file = sf_open (path.c_str(), SFM_READ, &info);

    if (file == nullptr)
    {
        const std::string reason = sf_strerror (nullptr);

        if (std::filesystem::file_size (path, error) == 0)
            badInput ("input file is empty", path);

        // Not a format libsndfile knows: FFmpeg's, with its own refusals.
        if (sf_error (nullptr) == SF_ERR_UNRECOGNISED_FORMAT)
        {
            decoded = std::make_unique<DecodedFileReader> (path);
            return;
        }

        badInput ("cannot read the input as audio (" + reason + ")", path);
    }

    if (info.frames <= 0)
        badInput ("input file holds no audio", path);

    if (info.channels > 2)
        badInput ("input has " + std::to_string (info.channels) + " channels; only mono and stereo files can be leveled", path);

    // Integer samples arrive as floats scaled by 1/2^(bits-1), so integer in, integer out is exact.
    sf_command (file, SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
}

SoundFileReader::~SoundFileReader()
{
    if (file != nullptr)
        sf_close (file);
}

int SoundFileReader::read (float* interleaved, int frames)
{
    return resampler != nullptr ? resampler->read (interleaved, frames) : readFile (interleaved, frames);
}

int SoundFileReader::readFile (float* interleaved, int frames)
{
    if (decoded != nullptr)
        return decoded->read (interleaved, frames);

    const auto got = sf_readf_float (file, interleaved, frames);

    if (got < 0 || (got == 0 && sf_error (file) != SF_ERR_NO_ERROR))
        badInput ("the input stopped being readable (" + std::string (sf_strerror (file)) + ")", path);

    return static_cast<int> (got);
}

OutputDepth SoundFileReader::naturalDepth() const noexcept
{
    if (decoded != nullptr)
        return OutputDepth::int24; // compressed sources

    switch (info.format & SF_FORMAT_SUBMASK)
    {
        case SF_FORMAT_PCM_S8:
        case SF_FORMAT_PCM_U8:
        case SF_FORMAT_PCM_16:
        case SF_FORMAT_ULAW:
        case SF_FORMAT_ALAW:
            return OutputDepth::int16;
        case SF_FORMAT_FLOAT:
        case SF_FORMAT_DOUBLE:
        case SF_FORMAT_PCM_32:
            return OutputDepth::float32;
        default:
            return OutputDepth::int24; // 24-bit and compressed sources
    }
}
} // namespace tidewell::render
