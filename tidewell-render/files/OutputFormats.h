#pragma once

#include "tidewell-render/files/LossyFormat.h"
#include "tidewell-render/files/TagFile.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tidewell::render
{
/** A file format tidewell-render writes. This table is the one list of them: the writer, the
    --format option, the names many-file runs give their outputs and --help all read it. */
struct OutputFormat
{
    const char* name; // as --format takes it, and the file's extension without its dot
    const char* title; // as messages and --help name it
    bool holdsFloat; // without float samples a float input is written at 24 bits, and --depth float is refused

    // How libsndfile writes it: its major format, and the one that takes over for files larger
    // than largestBytes (0: none).
    int sndfileFormat, largeFileSndfileFormat;
    long long largestBytes;

    std::optional<LossyCodec> codec; // set: FFmpeg encodes it (EncodedFileWriter), not libsndfile
    TagContainer tags; // where its tags go
};

/** Every format, the default for many-file runs first. */
std::span<const OutputFormat> outputFormats() noexcept;

/** The format --format calls `name`, or nullptr. */
const OutputFormat* outputFormatNamed (const std::string& name) noexcept;

/** The format a path's extension (in any case) asks for, or nullptr. */
const OutputFormat* outputFormatOf (const std::string& path);

/** Each format's name, title or extension (".wav"), in the table's order. */
std::vector<std::string> outputFormatNames();
std::vector<std::string> outputFormatTitles (bool onlyWithoutFloat = false);
std::vector<std::string> outputFormatExtensions();
} // namespace tidewell::render
