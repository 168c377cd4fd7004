/*
 * Finds the plug-in's blob in the host's state text, decodes it or swaps in another, and can
 * silence standard error for a scope. Both state functions rely on findStateLiteral for the same
 * pair of offsets, so reading and replacing act on the same text.
 */
#include "hosting/Lv2HostState.h"

#include <fcntl.h>
#include <unistd.h>

namespace tidewell::render
{
namespace
{
// The plug-in's state key ends so; its text never holds a quote (digits, letters, ".+").
constexpr const char* stateKeySuffix = ":StateString>";

struct Literal
{
    // Start is inclusive and end exclusive, as substring takes them; -1 means no literal was
    // found. Quotes at 10 and 15 give 11 and 15, four characters.
    int start = -1, end = -1; // the text between the quotes
};

Literal findStateLiteral (const juce::String& document)
{
    const auto key = document.indexOf (stateKeySuffix);

    if (key < 0)
        return {};

    const auto open = document.indexOfChar (key, '"');
    const auto close = open < 0 ? -1 : document.indexOfChar (open + 1, '"');
    return close < 0 ? Literal {} : Literal { open + 1, close };
}
} // namespace

juce::MemoryBlock blobFromLv2HostState (const juce::MemoryBlock& hostState)
{
    const auto document = hostState.toString();
    const auto literal = findStateLiteral (document);
    juce::MemoryBlock blob;

    if (literal.start >= 0)
        blob.fromBase64Encoding (document.substring (literal.start, literal.end));

    return blob;
}

juce::MemoryBlock lv2HostStateWithBlob (const juce::MemoryBlock& hostState, const juce::MemoryBlock& blob)
{
    const auto document = hostState.toString();
    const auto literal = findStateLiteral (document);

    // Without a literal to replace, the document goes back unchanged and the blob is not used.
    if (literal.start < 0)
        return hostState;

    const auto replaced = document.substring (0, literal.start) + blob.toBase64Encoding() + document.substring (literal.end);
    return juce::MemoryBlock (replaced.toRawUTF8(), replaced.getNumBytesAsUTF8());
}
QuietStandardError::QuietStandardError() : savedDescriptor (dup (STDERR_FILENO))
{
    const int nowhere = open ("/dev/null", O_WRONLY | O_CLOEXEC);

    if (nowhere >= 0)
    {
        // The original descriptor was duplicated in the initializer, before this call replaces it.
        // The spare descriptor can then be closed, as standard error keeps the device open.
        dup2 (nowhere, STDERR_FILENO);
        close (nowhere);
    }
}

QuietStandardError::~QuietStandardError()
{
    if (savedDescriptor >= 0)
    {
        dup2 (savedDescriptor, STDERR_FILENO);
        close (savedDescriptor);
    }
}
} // namespace tidewell::render
