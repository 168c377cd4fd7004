#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <string>
#include <vector>

namespace tidewell::render
{
/** The hosted plug-in's parameters by ID and display name: looks up, checks and sets
    "--set" values and prints the list. */
class HostedParameters
{
public:
    struct Entry
    {
        juce::AudioProcessorParameter* parameter;
        std::string id, name;
        bool isToggle;
    };

    /** stateBlob: the plug-in's saved state, which names every parameter ID it has. */
    HostedParameters (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& stateBlob);

    /** Applies "key=value"; throws RenderFailure (badParameter) naming the key or value. */
    void apply (const std::string& setting);

    const Entry& find (const std::string& key) const;

    /** One line per parameter: ID, display name, range and default, current value. */
    std::string listing() const;

    const std::vector<Entry>& entries() const noexcept { return table; }

private:
    std::vector<Entry> table;
};

/** The parameter IDs written in a state blob ("VC2!", length, XML with one PARAM element per
    parameter), in the order they appear. Only for blobs the hosted plug-in has just made. */
std::vector<std::string> parameterIdsInState (const juce::MemoryBlock& stateBlob);
} // namespace tidewell::render
