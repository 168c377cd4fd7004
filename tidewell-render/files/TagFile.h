#pragma once

#include "tidewell-render/files/CarriedTags.h"

#include <string>
#include <vector>

namespace tidewell::render
{
/** The kinds of file whose tags are written, each through TagLib's own class for it (not by
    the name's extension, which a temporary file does not have). */
enum class TagContainer
{
    mp3, // ID3v2.4
    flac, // Vorbis comments and FLAC pictures
    opus, // Vorbis comments, pictures as METADATA_BLOCK_PICTURE
    vorbis,
    m4a, // iTunes atoms, the cover as covr
    wav, // an ID3v2 chunk, which the players that read WAV tags read
};

/** The tags of the file at `path`, cleaned; none if TagLib does not know the file or finds
    no tags. Never throws: a damaged tag is a file without tags, not a failed render. */
CarriedTags readTags (const std::string& path);

/** Whether the finished file holds chapters: ID3v2's CHAP frames in MP3, CHAPTERxxx comments in
    FLAC, Opus and Vorbis, an M4A's chapters (written with its audio, by EncodedFileWriter). */
bool holdsChapters (TagContainer container) noexcept;

/** Writes the tags into the finished file at `path`; returns the names written (a picture
    counts as "PICTURE", the chapters as "CHAPTERS"). Throws RenderFailure (renderFailed) if the file cannot be saved. */
std::vector<std::string> writeTags (const std::string& path, const std::string& targetPath, TagContainer container,
                                    const CarriedTags& tags);
} // namespace tidewell::render
