#include "tidewell-render/files/OutputFormats.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iterator>

namespace tidewell::render
{
namespace
{
constexpr OutputFormat formats[] = {
    { "wav", ".wav", std::nullopt, TagContainer::wav, "WAV (RF64 past 4 GB), 16/24-bit or float, bit-exact" },
    { "flac", ".flac", std::nullopt, TagContainer::flac, "FLAC, 16 or 24-bit, bit-exact" },
    { "mp3", ".mp3", LossyCodec::mp3, TagContainer::mp3, "MP3 (LAME), constant or variable bit rate" },
    { "opus", ".opus", LossyCodec::opus, TagContainer::opus, "Ogg Opus (libopus), at 48 kHz" },
    { "ogg", ".ogg", LossyCodec::vorbis, TagContainer::vorbis, "Ogg Vorbis (libvorbis)" },
    { "m4a", ".m4a", LossyCodec::aac, TagContainer::m4a, "AAC-LC in M4A (FFmpeg's encoder)" },
};

std::string lowerCase (std::string text)
{
    std::transform (text.begin(), text.end(), text.begin(), [] (unsigned char c) { return static_cast<char> (std::tolower (c)); });
    return text;
}

template <typename Describe>
std::string listed (Describe describe)
{
    std::string text;

    for (std::size_t i = 0; i < std::size (formats); ++i)
        text += (i == 0 ? "" : i + 1 == std::size (formats) ? " or "
                                                            : ", ")
            + std::string (describe (formats[i]));

    return text;
}
} // namespace

const OutputFormat* outputFormatForPath (const std::string& path)
{
    const auto extension = lowerCase (std::filesystem::path (path).extension().string());

    for (const auto& format : formats)
        if (extension == format.extension)
            return &format;

    return nullptr;
}

const OutputFormat* outputFormatNamed (const std::string& name)
{
    for (const auto& format : formats)
        if (name == format.name)
            return &format;

    return nullptr;
}

std::string outputFormatNames()
{
    return listed ([] (const OutputFormat& format) { return format.name; });
}

std::string outputExtensions()
{
    return listed ([] (const OutputFormat& format) { return format.extension; });
}
} // namespace tidewell::render
