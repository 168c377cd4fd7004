#include "hosting/HostedPlugin.h"

#include "foundation/RenderFailure.h"
#include "hosting/Lv2HostState.h"
#include "hosting/Lv2SearchIsolation.h"

#include <optional>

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

/** The framework's LV2 host learns the latency from the plug-in's latency port, and hands
    the plug-in parameter changes as messages, both only when the plug-in runs: until then it
    reports no latency, and the plug-in's state lacks the changes. So the plug-in runs one
    block of silence first, as LV2 hosts do. Preparing again (as the render does) starts a
    fresh instance with the same state, so that block leaves nothing behind. */
void runOneSilentBlock (juce::AudioPluginInstance& plugin, double sampleRate, int blockSize)
{
    juce::AudioBuffer<float> silence (2, blockSize);
    silence.clear();
    juce::MidiBuffer noMidi;
    plugin.prepareToPlay (sampleRate, blockSize);
    plugin.processBlock (silence, noMidi);
    plugin.releaseResources();
}
} // namespace

HostedPlugin::HostedPlugin (const juce::File& bundle, double sampleRate, int blockSize)
    : isLv2 (bundle.hasFileExtension ("lv2")), renderSampleRate (sampleRate), renderBlockSize (blockSize)
{
    if (! bundle.exists())
        notLoaded (bundle, "no such bundle (build it, or give --bundle PATH)");

    if (isLv2)
    {
        const Lv2SearchIsolation onlyTheBundleAskedFor;
        format = std::make_unique<juce::LV2PluginFormat>();
    }
    else
        format = std::make_unique<juce::VST3PluginFormat>();

    juce::OwnedArray<juce::PluginDescription> descriptions;

    {
        std::optional<QuietStandardError> quiet;

        if (isLv2)
            quiet.emplace();

        format->findAllTypesForFile (descriptions, bundle.getFullPathName());
    }

    if (descriptions.isEmpty() && isLv2)
        notLoaded (bundle, "not a LV2 plug-in this host can open (or a copy with the same URI is installed in a system LV2 folder)");

    if (descriptions.isEmpty())
        notLoaded (bundle, "not a " + format->getName() + " plug-in this host can open");

    juce::String error;
    plugin = format->createInstanceFromDescription (*descriptions[0], sampleRate, blockSize, error);

    if (plugin == nullptr)
        notLoaded (bundle, error.isNotEmpty() ? error : "the plug-in refused to start");

    if (plugin->getMainBusNumInputChannels() != 2 || plugin->getMainBusNumOutputChannels() != 2)
        notLoaded (bundle, "not a stereo effect");

    plugin->setNonRealtime (true);

    if (isLv2)
        runOneSilentBlock (*plugin, sampleRate, blockSize);
}

juce::MemoryBlock HostedPlugin::saveState()
{
    if (isLv2)
    {
        // At the render's rate: the latency the plug-in reports in this block is the one the
        // render compensates.
        runOneSilentBlock (*plugin, renderSampleRate, renderBlockSize);
        juce::MemoryBlock hostState;
        plugin->getStateInformation (hostState);
        return blobFromLv2HostState (hostState);
    }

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
    if (isLv2)
    {
        juce::MemoryBlock hostState;
        plugin->getStateInformation (hostState);
        const auto withBlob = lv2HostStateWithBlob (hostState, blob);
        plugin->setStateInformation (withBlob.getData(), static_cast<int> (withBlob.getSize()));
        return;
    }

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
