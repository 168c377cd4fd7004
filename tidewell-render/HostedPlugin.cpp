#include "HostedPlugin.h"

#include "RenderFailure.h"

namespace tidewell::render
{
namespace
{
// The framework's VST3 host keeps a plug-in's state as base64 text under this element
// of its own small XML document, which it builds and parses itself.
constexpr const char* hostStateTag = "VST3PluginState";
constexpr const char* componentStateTag = "IComponent";

[[noreturn]] void notLoaded (const juce::File& bundle, const juce::String& why)
{
    throw RenderFailure (ExitCode::bundleNotLoaded,
                         "cannot load the plug-in bundle " + inQuotes (bundle.getFullPathName().toStdString()) + ": " + why.toStdString());
}
} // namespace

HostedPlugin::HostedPlugin (const juce::File& bundle, double sampleRate, int blockSize)
{
    if (! bundle.exists())
        notLoaded (bundle, "no such bundle (build it, or give --bundle PATH)");

    juce::OwnedArray<juce::PluginDescription> descriptions;
    format.findAllTypesForFile (descriptions, bundle.getFullPathName());

    if (descriptions.isEmpty())
        notLoaded (bundle, "not a VST3 plug-in this host can open");

    juce::String error;
    plugin = format.createInstanceFromDescription (*descriptions[0], sampleRate, blockSize, error);

    if (plugin == nullptr)
        notLoaded (bundle, error.isNotEmpty() ? error : "the plug-in refused to start");

    if (plugin->getMainBusNumInputChannels() != 2 || plugin->getMainBusNumOutputChannels() != 2)
        notLoaded (bundle, "not a stereo effect");

    plugin->setNonRealtime (true);
}

juce::MemoryBlock HostedPlugin::saveState()
{
    juce::MemoryBlock hostState;
    plugin->getStateInformation (hostState);

    // The host's document comes from the framework's own writer a moment ago, not from a file.
    juce::MemoryBlock blob;

    if (auto document = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), static_cast<int> (hostState.getSize())))
        if (auto* component = document->getChildByName (componentStateTag))
            blob.fromBase64Encoding (component->getAllSubText());

    return blob;
}

void HostedPlugin::loadState (const juce::MemoryBlock& blob)
{
    // The blob's bytes only ever reach the plug-in's own state reader; the XML around them
    // is made here.
    juce::XmlElement document (hostStateTag);
    document.createNewChildElement (componentStateTag)->addTextElement (blob.toBase64Encoding());

    juce::MemoryBlock hostState;
    juce::AudioProcessor::copyXmlToBinary (document, hostState);
    plugin->setStateInformation (hostState.getData(), static_cast<int> (hostState.getSize()));
}

juce::File HostedPlugin::installedBundle()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".vst3/Tidewell.vst3");
}
} // namespace tidewell::render
