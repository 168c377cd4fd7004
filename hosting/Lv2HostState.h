#pragma once

#include <juce_core/juce_core.h>

namespace tidewell::render
{
/** The framework's LV2 host keeps a plug-in's state as a lilv state document (Turtle text)
    in which the plug-in's own state blob is one string property: the blob in the framework's
    text form of a byte block. These read the blob out of such a document and put one in,
    for documents the host has just written itself. An empty block means none was found. */
juce::MemoryBlock blobFromLv2HostState (const juce::MemoryBlock& hostState);
juce::MemoryBlock lv2HostStateWithBlob (const juce::MemoryBlock& hostState, const juce::MemoryBlock& blob);

/** Silences standard error while it lives. The framework's LV2 host first tries a bundle's
    path as a plug-in URI, and the RDF library under it prints an "error:" line about that
    on standard error; this program's own errors come after, one line each. */
class QuietStandardError
{
public:
    QuietStandardError();
    ~QuietStandardError();

private:
    int savedDescriptor;

    JUCE_DECLARE_NON_COPYABLE (QuietStandardError)
};
} // namespace tidewell::render
