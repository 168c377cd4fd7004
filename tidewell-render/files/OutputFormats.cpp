#include "tidewell-render/files/OutputFormats.h"

#include "tidewell-render/files/FileExtension.h"

#include <sndfile.h>

namespace tidewell::render
{
namespace
{
// A plain WAV counts its bytes in 32 bits; longer files need RF64, which fewer programs read.
constexpr long long largestWavBytes = 0xffffffffLL - (1 << 20);

// The lossy formats take the float samples as they are (the encoder rounds nothing), so they
// count as holding float.
constexpr OutputFormat formats[] = {
    { "wav", "WAV", true, SF_FORMAT_WAV, SF_FORMAT_RF64, largestWavBytes, std::nullopt, TagContainer::wav },
    { "flac", "FLAC", false, SF_FORMAT_FLAC, 0, 0, std::nullopt, TagContainer::flac },
    { "mp3", "MP3", true, 0, 0, 0, LossyCodec::mp3, TagContainer::mp3 },
    { "opus", "Opus", true, 0, 0, 0, LossyCodec::opus, TagContainer::opus },
    { "ogg", "Vorbis", true, 0, 0, 0, LossyCodec::vorbis, TagContainer::vorbis },
    { "m4a", "M4A", true, 0, 0, 0, LossyCodec::aac, TagContainer::m4a },
};
} // namespace

std::span<const OutputFormat> outputFormats() noexcept { return formats; }

const OutputFormat* outputFormatNamed (const std::string& name) noexcept
{
    for (const auto& format : formats)
        if (name == format.name)
            return &format;

    return nullptr;
}

const OutputFormat* outputFormatOf (const std::string& path)
{
    const auto extension = lowerCaseExtension (path);
    return extension.empty() ? nullptr : outputFormatNamed (extension.substr (1));
}

std::vector<std::string> outputFormatNames()
{
    std::vector<std::string> names;

    for (const auto& format : formats)
        names.emplace_back (format.name);

    return names;
}

std::vector<std::string> outputFormatTitles (bool onlyWithoutFloat)
{
    std::vector<std::string> titles;

    for (const auto& format : formats)
        if (! (onlyWithoutFloat && format.holdsFloat))
            titles.emplace_back (format.title);

    return titles;
}

std::vector<std::string> outputFormatExtensions()
{
    std::vector<std::string> extensions;

    for (const auto& format : formats)
        extensions.push_back (std::string (".") + format.name);

    return extensions;
}
} // namespace tidewell::render
