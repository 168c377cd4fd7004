#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace tidewell::render
{
/** The plug-in loaded from its VST3 or LV2 bundle through the framework's hosting of that
    format, exactly as a DAW loads it: everything this program sees crosses the format's
    interfaces. */
class HostedPlugin
{
public:
    /** Loads the bundle; throws RenderFailure (bundleNotLoaded) naming the path. */
    HostedPlugin (const juce::File& bundle, double sampleRate, int blockSize);

    juce::AudioPluginInstance& instance() noexcept { return *plugin; }

    /** The plug-in's own state blob, as a host stores it in a project. */
    juce::MemoryBlock saveState();

    /** Hands a state blob to the plug-in, which checks it itself. */
    void loadState (const juce::MemoryBlock& blob);

    /** Where the README's install puts the bundle. */
    static juce::File installedBundle();

private:
    std::unique_ptr<juce::AudioPluginFormat> format;
    bool isLv2;
    // What the render prepares the plug-in for: the framework's LV2 hosting re-creates the
    // plug-in at the rate it is prepared with, but does not note the rate in the instance.
    double renderSampleRate;
    int renderBlockSize;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
};
} // namespace tidewell::render
