#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace tidewell
{
/** The plug-in's side of its saved state: what it writes is made from the live values alone,
    and what it restores from a state read from outside is rebuilt from numbers, so nothing a
    project file carried (an unknown ID, a text that is not a number, another attribute) stays
    in the tree or goes back out with the next save. */
class SavedParameterState
{
public:
    /** Takes the order of the parameters in the tree as the framework first builds it, which
        every saved state keeps. */
    explicit SavedParameterState (const juce::AudioProcessorValueTreeState& parameters);

    /** One PARAM element per parameter, in that order, each with its id and its live value:
        the same bytes for the same values, whatever was restored before. */
    juce::ValueTree live() const;

    /** The tree to give replaceState for a "PARAMETERS" tree read from outside. A parameter it
        gives a finite number takes that number; one it names with anything else (no value, a
        text that is not wholly a finite number) keeps its live value; one it does not name
        takes its default, as from a state saved before that parameter existed. Unknown IDs are
        dropped. Invalid when it gives none of the parameters a number: such a state, an empty
        "PARAMETERS" element included, is damaged and changes nothing. */
    juce::ValueTree toRestore (const juce::ValueTree& stored) const;

private:
    const juce::AudioProcessorValueTreeState& parameters;
    std::vector<juce::String> order;
};
} // namespace tidewell
