/*
 * Loads a state file in steps, each of which throws through badState when it fails, and returns
 * the bytes only once their framing fits. The size is checked before loading, so an oversized file
 * is not read into memory.
 */
#include "hosting/StateFile.h"

#include "foundation/RenderFailure.h"

#include <cstring>
#include <filesystem>

namespace tidewell::render
{
namespace
{
constexpr std::size_t headerBytes = 8;
constexpr std::uintmax_t largestState = 1 << 20; // a state is a few kilobytes of text
constexpr char magic[] = { 'V', 'C', '2', '!' };

[[noreturn]] void badState (const std::string& problem, const std::string& path)
{
    throw RenderFailure (ExitCode::badState, problem + ": " + inQuotes (path));
}
} // namespace

bool looksLikeState (const juce::MemoryBlock& blob)
{
    // The size test comes first so that memcmp and the length read below stay inside the blob; a
    // header with no text after it is refused.
    if (blob.getSize() <= headerBytes || std::memcmp (blob.getData(), magic, sizeof (magic)) != 0)
        return false;

    const auto* bytes = static_cast<const unsigned char*> (blob.getData());
    const auto textBytes = static_cast<std::size_t> (juce::ByteOrder::littleEndianInt (bytes + sizeof (magic)));
    // Bytes after the text are allowed: a 12-byte blob may give a length of 1 to 4.
    return textBytes > 0 && textBytes <= blob.getSize() - headerBytes;
}

juce::MemoryBlock readStateFile (const std::string& path)
{
    std::error_code error;

    if (! std::filesystem::is_regular_file (path, error))
        badState ("state file not found", path);

    // If the size cannot be read, file_size returns the largest value of its type, so that case is
    // refused here too.
    if (std::filesystem::file_size (path, error) > largestState)
        badState ("file is too large to be a plug-in state", path);

    juce::MemoryBlock blob;

    if (! juce::File (juce::File::getCurrentWorkingDirectory().getChildFile (path)).loadFileAsData (blob))
        badState ("cannot read the state file", path);

    if (! looksLikeState (blob))
        badState ("not a Tidewell state file", path);

    return blob;
}
} // namespace tidewell::render
