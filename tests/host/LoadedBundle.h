#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace tidewell::hosttest
{
/** The built VST3 bundle, loaded through the framework's VST3 hosting as a DAW loads it. */
inline std::unique_ptr<juce::AudioPluginInstance> loadBundle (double sampleRate, int blockSize)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> descriptions;
    format.findAllTypesForFile (descriptions, TIDEWELL_VST3_BUNDLE);

    if (descriptions.size() != 1)
        return nullptr;

    juce::String error;
    return format.createInstanceFromDescription (*descriptions[0], sampleRate, blockSize, error);
}
} // namespace tidewell::hosttest
