/*
 * Turns the rows of the parameter table into JUCE parameters, in table order, for the processor's
 * value tree.
 */
#include "plugin/ParameterLayout.h"

#include "engine/ParameterTable.h"

namespace tidewell
{
namespace
{
constexpr int parameterIdVersion = 0;

std::unique_ptr<juce::RangedAudioParameter> createParameter (const ParameterRow& row)
{
    const juce::ParameterID id { row.id, parameterIdVersion };

    // Any default other than 0 means on.
    if (row.kind == ParameterKind::toggle)
        return std::make_unique<juce::AudioParameterBool> (id, row.hostName, row.defaultValue != 0.0f);

    // Every knob shares one range and step, so the row supplies only its ID, name and default.
    return std::make_unique<juce::AudioParameterFloat> (id, row.hostName, juce::NormalisableRange<float> { knobMinimum, knobMaximum, knobStep }, row.defaultValue);
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> parameters;
    parameters.reserve (parameterRows.size());

    for (const auto& row : parameterRows)
        parameters.push_back (createParameter (row));

    // The pointers are moved into the layout, since unique_ptr cannot be copied.
    return { parameters.begin(), parameters.end() };
}
} // namespace tidewell
