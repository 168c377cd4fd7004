/*
 * Builds parameter trees of one fixed shape and order, for saving and for restoring. The order is
 * taken from the tree at construction and both methods walk it, so the child order of a stored
 * tree has no effect. Saving reads the live atomics; restoring first gathers numbers by ID, then
 * emits a full set of elements.
 */
#include "plugin/SavedParameterState.h"

#include "foundation/DecimalNumberText.h"
#include "plugin/ParameterLayout.h"

#include <map>

namespace tidewell
{
namespace
{
const juce::Identifier parameterTag { "PARAM" };
const juce::Identifier idProperty { "id" };
const juce::Identifier valueProperty { "value" };

juce::ValueTree parameterElement (const juce::String& id, double value)
{
    juce::ValueTree element (parameterTag);
    element.setProperty (idProperty, id, nullptr);
    element.setProperty (valueProperty, value, nullptr);
    return element;
}
} // namespace

SavedParameterState::SavedParameterState (const juce::AudioProcessorValueTreeState& p) : parameters (p)
{
    for (const auto& child : parameters.state)
        order.push_back (child.getProperty (idProperty).toString());
}

juce::ValueTree SavedParameterState::live() const
{
    juce::ValueTree state (parameterStateType);

    for (const auto& id : order)
        state.appendChild (parameterElement (id, static_cast<double> (parameters.getRawParameterValue (id)->load())), nullptr);

    return state;
}

juce::ValueTree SavedParameterState::toRestore (const juce::ValueTree& stored) const
{
    // The last readable number for an ID wins: entries 3, junk, 5 give 5, and 3, junk give 3.
    std::map<juce::String, double> numbers;
    auto anyNumber = false;

    for (const auto& child : stored)
    {
        const auto id = child.getProperty (idProperty).toString();

        // The ID check also guards the dereference below: getRawParameterValue returns null for an
        // unknown ID.
        if (! child.hasType (parameterTag) || parameters.getParameter (id) == nullptr)
            continue;

        // An entry the framework itself would read as NaN, infinity or 0 from junk keeps the
        // parameter where it is.
        if (const auto number = readDecimalNumber (child.getProperty (valueProperty).toString().toStdString()))
        {
            numbers[id] = *number;
            anyNumber = true;
        }
        else if (numbers.count (id) == 0)
        {
            // Holds the live value only until a later duplicate supplies a number.
            numbers[id] = static_cast<double> (parameters.getRawParameterValue (id)->load());
        }
    }

    // An empty map is not the test, since the map may hold nothing but live values.
    if (! anyNumber)
        return {};

    juce::ValueTree state (parameterStateType);

    for (const auto& id : order)
    {
        const auto* parameter = parameters.getParameter (id);
        const auto found = numbers.find (id);
        // getDefaultValue is normalised to 0..1, while the tree holds values in the parameter's
        // own range.
        const auto value = found != numbers.end() ? found->second
                                                  : static_cast<double> (parameter->convertFrom0to1 (parameter->getDefaultValue()));
        state.appendChild (parameterElement (id, value), nullptr);
    }

    return state;
}
} // namespace tidewell
