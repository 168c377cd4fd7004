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

/** The parameter IDs a state blob names, in its order, read as the plug-in reads its state
    (plugin/StateBlob.h); none if it is not one. */
std::vector<std::string> parameterIdsInState (const juce::MemoryBlock& stateBlob);
} // namespace tidewell::render
