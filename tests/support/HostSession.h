#pragma once

#include "tests/support/ReferenceLatency.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace tidewell::host
{
using test::expectedLatencyFor;

/** Loads the built VST3 bundle through the framework's VST3 hosting, as a DAW does.
    Returns null and fills error when it cannot. */
std::unique_ptr<juce::AudioPluginInstance> loadBuiltPlugin (double sampleRateHz, int blockSize, juce::String& error);

juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& plugin, const juce::String& name);

/** The plug-in's own parameters, without the bypass the format's wrapper adds. */
std::vector<juce::AudioProcessorParameter*> ownParameters (juce::AudioPluginInstance& plugin);

/** A value the parameter holds exactly: off or on for a toggle, else a step of 0.01. */
float randomValueOnTheGrid (const juce::AudioProcessorParameter& parameter, juce::Random& random);

/** Every parameter's normalised value, in the host's order. */
std::vector<float> parameterValues (juce::AudioPluginInstance& plugin);

/** The state blob the host would store in its project. */
juce::MemoryBlock savedState (juce::AudioPluginInstance& plugin);

/** Runs the message loop for a while, as a host's message thread does between events. */
void pumpMessages (int milliseconds);

/** Resident memory now and at its peak, from /proc/self/status (-1 when unreadable). */
std::int64_t residentBytes();
std::int64_t peakResidentBytes();
/** Bytes the process's heap has handed out and not taken back (resident memory also counts
    freed pages the allocator keeps). */
std::int64_t heapBytesInUse();

/** Resident memory once the allocator has given its free pages back: what the process
    holds, not the high-water mark of the allocator's caches. (Each editor paints into
    multi-megabyte images; once freed, the allocator keeps such blocks resident for reuse.) */
std::int64_t settledResidentBytes();

/** The plug-in's editor in a top-level window of its own, opened and closed as a DAW does:
    the host asks the plug-in for its editor, puts it in a window and shows it; closing
    takes the plug-in's embedded window out of the host's, lets the calls the embedding has
    queued run, then deletes the editor and the window. */
class EditorWindow
{
public:
    explicit EditorWindow (juce::AudioPluginInstance& plugin);
    ~EditorWindow();

    bool hasEditor() const noexcept { return editor != nullptr; }

    /** The editor's size as the plug-in reported it when the window was built. */
    juce::Rectangle<int> getEditorSizeAtCreation() const noexcept { return sizeAtCreation; }

    juce::Rectangle<int> getEditorBounds() const;
    bool isEditorResizable() const;
    juce::Rectangle<int> getContentBounds() const;

    /** The window as the windowing system sees it (null before it is on screen). */
    juce::ComponentPeer* getPeer() const;

private:
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<juce::DocumentWindow> window;
    juce::Rectangle<int> sizeAtCreation;

    JUCE_DECLARE_NON_COPYABLE (EditorWindow)
};
} // namespace tidewell::host
