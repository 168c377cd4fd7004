/*
 * Matches the host's parameters with the IDs in the plug-in's state, then sets and lists them by
 * text. The constructor fills the table once and the other methods only read it, so the references
 * that find returns hold between calls. A setting passes from apply through splitSetting and find
 * to one of the value parsers, and the number goes to the plug-in's parameter. The table keeps raw
 * pointers to the plug-in's parameters, so the plug-in must outlive this object.
 */
#include "hosting/HostedParameters.h"

#include "foundation/RenderFailure.h"
#include "foundation/SettingText.h"
#include "plugin/StateBlob.h"

#include <iomanip>
#include <map>
#include <sstream>

namespace tidewell::render
{
namespace
{
constexpr int toggleSteps = 2;
constexpr int nameLength = 100;
const juce::Identifier parameterIdProperty ("id");
} // namespace

std::vector<std::string> parameterIdsInState (const juce::MemoryBlock& stateBlob)
{
    std::vector<std::string> ids;
    const auto state = readStateBlob (stateBlob.getData(), static_cast<int> (stateBlob.getSize()));

    // Only the tree's direct children that carry an ID count; an invalid tree has no children and
    // gives an empty list.
    for (const auto& parameter : state)
        if (parameter.hasProperty (parameterIdProperty))
            ids.push_back (parameter[parameterIdProperty].toString().toStdString());

    return ids;
}

HostedParameters::HostedParameters (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& stateBlob)
{
    // The framework's VST3 wrapper numbers each parameter by a hash of its ID string, and its
    // LV2 wrapper names each by the plug-in's URI and the ID (which the framework's LV2 host
    // reports after "des:"), so the IDs in the state name the host's parameters. Parameters
    // the state does not name (the VST3 wrapper's own bypass, the LV2 enabled port) are the
    // host's business, not a setting of the plug-in.
    std::map<juce::String, std::string> idByParameterNumber;
    const auto description = plugin.getPluginDescription();
    const bool isLv2 = description.pluginFormatName == "LV2";

    for (const auto& id : parameterIdsInState (stateBlob))
        idByParameterNumber[isLv2 ? "des:" + description.fileOrIdentifier + ":" + juce::String (id)
                                  : juce::String (juce::VST3ClientExtensions::convertJuceParameterId (id, true))] = id;

    // The table takes the host's order, not the state's, and listing prints it that way.
    for (auto* parameter : plugin.getParameters())
    {
        auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter);

        if (hosted == nullptr)
            continue;

        // Looking up the host's ID gives back the plain one, which is what the user types. A
        // parameter with exactly two steps is treated as a toggle.
        if (const auto id = idByParameterNumber.find (hosted->getParameterID()); id != idByParameterNumber.end())
            table.push_back ({ parameter, id->second, parameter->getName (nameLength).toStdString(), parameter->getNumSteps() == toggleSteps });
    }
}

const HostedParameters::Entry& HostedParameters::find (const std::string& key) const
{
    // An exact ID is settled first, so it cannot be ambiguous even if another entry's name reads
    // the same.
    for (const auto& entry : table)
        if (entry.id == key)
            return entry;

    std::vector<const Entry*> matches;
    const auto wanted = lowerCase (key);

    // An entry whose ID and name both match is still added once, so it does not clash with itself.
    for (const auto& entry : table)
        if (lowerCase (entry.id) == wanted || lowerCase (entry.name) == wanted)
            matches.push_back (&entry);

    if (matches.size() == 1)
        return *matches.front();

    if (matches.empty())
        throw RenderFailure (ExitCode::badParameter, "unknown parameter " + inQuotes (key) + " (see --list)");

    std::string candidates;

    for (const auto* match : matches)
        candidates += (candidates.empty() ? "" : ", ") + match->id;

    throw RenderFailure (ExitCode::badParameter, "parameter name " + inQuotes (key) + " is ambiguous: use one of the IDs " + candidates);
}

void HostedParameters::apply (const std::string& setting)
{
    const auto [key, text] = splitSetting (setting);
    const auto& entry = find (key);
    // Parsing comes before the parameter is touched, so refused text leaves its value as it was.
    // Errors show the key as typed, not the ID it led to.
    const auto value = entry.isToggle ? parseToggleValue (key, text) : parseKnobValue (key, text);

    entry.parameter->setValueNotifyingHost (value);
}

std::string HostedParameters::listing() const
{
    std::ostringstream out;
    out << std::left << std::setw (27) << "ID" << std::setw (32) << "Name" << std::setw (12) << "Range"
        << std::setw (9) << "Default"
        << "Value\n";

    // setw holds for the next item only, so it is repeated for each column, while left stays in
    // force from the header. Widths are minimums: a longer name is not cut but pushes the rest of
    // its line right.
    for (const auto& entry : table)
    {
        const auto* parameter = entry.parameter;
        out << std::setw (27) << entry.id << std::setw (32) << entry.name
            << std::setw (12) << (entry.isToggle ? "on/off" : "0 to 1")
            << std::setw (9) << parameter->getText (parameter->getDefaultValue(), nameLength).toLowerCase().toStdString()
            << parameter->getText (parameter->getValue(), nameLength).toLowerCase().toStdString() << "\n";
    }

    return out.str();
}
} // namespace tidewell::render
