#pragma once

#include "tidewell-render/files/LossyFormat.h"
#include "tidewell-render/files/TagFile.h"

#include <optional>
#include <string>

namespace tidewell::render
{
/** A file format the tool writes: what --format calls it, its extension, whether libsndfile
    writes it bit-exact or FFmpeg encodes it, and where its tags go. */
struct OutputFormat
{
    const char* name; // as --format takes it
    const char* extension; // with its dot
    std::optional<LossyCodec> codec; // absent: PCM through libsndfile (WAV, FLAC)
    TagContainer tags;
    const char* description; // for --help and the README's table
};

/** The format written for a path's extension, or nothing. */
const OutputFormat* outputFormatForPath (const std::string& path);

/** The format --format names, or nothing. */
const OutputFormat* outputFormatNamed (const std::string& name);

/** "wav, flac, mp3, opus, ogg or m4a", for messages. */
std::string outputFormatNames();

/** The extensions as "use .wav, .flac, ..." says them. */
std::string outputExtensions();
} // namespace tidewell::render
