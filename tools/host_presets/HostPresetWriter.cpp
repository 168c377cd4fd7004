// Writes the hosts' presets from the preset files, at build time. Each preset's settings go
// through tidewell-render's "--set" path into the built VST3 bundle, loaded as a DAW loads
// it, and what the plug-in then holds is written out:
//  - NAME.vstpreset, by the framework's VST3 hosting (Steinberg's preset file: the plug-in's
//    class ID, its component state and its controller's);
//  - an LV2 preset of the same state, in the text the plug-in's LV2 state stores, with the
//    manifest lines that list it.
// So the bytes are the plug-in's own, and every host's list offers what --preset does.
//
//     tidewell_host_presets VST3_BUNDLE LV2_PLUGIN_URI VST3_FOLDER LV2_FOLDER PRESET_FILE...
#include "foundation/JsonText.h"
#include "foundation/PresetText.h"
#include "foundation/RenderFailure.h"
#include "hosting/HostedParameters.h"
#include "hosting/HostedPlugin.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>

namespace
{
using namespace tidewell::render;

constexpr double sampleRateHz = 48000.0;
constexpr int blockSize = 512;
// The plug-in's VST3 module lets go of the host's run loop in a later pass of the loop
// (see tidewell-render's main).
constexpr int lettingGoMilliseconds = 50;

// The key under which the framework's LV2 client stores and restores the plug-in's state
// (its text form of the state blob); a preset is a stored state.
constexpr const char* lv2StateKeySuffix = ":StateString";
constexpr const char* lv2PresetSuffix = ":preset-";
constexpr const char* lv2PresetFile = "presets.ttl";
constexpr const char* lv2ManifestLines = "manifest-presets.ttl";

struct HostPreset
{
    std::string name, label, purpose;
    juce::MemoryBlock vst3PresetFile, stateBlob;
};

/** Hosts list a preset by its file name, first letter capitalised. */
std::string labelFor (const std::string& name)
{
    auto label = name;

    if (! label.empty() && label.front() >= 'a' && label.front() <= 'z')
        label.front() = static_cast<char> (label.front() - 'a' + 'A');

    return label;
}

juce::MemoryBlock vst3PresetFileOf (juce::AudioPluginInstance& plugin)
{
    struct Visitor : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { file = client.getPreset(); }
        juce::MemoryBlock file;
    } visitor;

    plugin.getExtensions (visitor);
    return visitor.file;
}

/** The state blob without the private block the VST3 wrapper appends to it: "VC2!", the
    32-bit little-endian length of the text, the text and its zero byte. */
juce::MemoryBlock blobPart (const juce::MemoryBlock& state)
{
    constexpr std::size_t headerBytes = 8;

    if (state.getSize() < headerBytes || std::memcmp (state.getData(), "VC2!", 4) != 0)
        throw RenderFailure (ExitCode::badState, "the plug-in's state is not a Tidewell state");

    const auto* bytes = static_cast<const std::uint8_t*> (state.getData());
    const std::size_t textBytes = bytes[4] | (bytes[5] << 8) | (bytes[6] << 16) | (static_cast<std::size_t> (bytes[7]) << 24);

    if (headerBytes + textBytes + 1 > state.getSize())
        throw RenderFailure (ExitCode::badState, "the plug-in's state is shorter than it says");

    return { state.getData(), headerBytes + textBytes + 1 };
}

HostPreset makePreset (const juce::File& bundle, const juce::File& presetFile)
{
    const auto name = presetFile.getFileNameWithoutExtension().toStdString();
    const auto text = presetFile.loadFileAsString().toStdString();
    const auto preset = readPresetText (name, text);

    // A fresh instance for each preset: it holds the defaults the preset starts from.
    HostedPlugin plugin (bundle, sampleRateHz, blockSize);
    HostedParameters parameters (plugin.instance(), plugin.saveState());
    preset.applyEach (name, [&] (const std::string& setting) { parameters.apply (setting); });

    HostPreset result { name, labelFor (name), preset.purpose, vst3PresetFileOf (plugin.instance()), blobPart (plugin.saveState()) };

    if (result.vst3PresetFile.isEmpty())
        throw RenderFailure (ExitCode::renderFailed, "the framework wrote no VST3 preset for " + inQuotes (name));

    return result;
}

/** A Turtle string literal: JSON's escapes (quote, backslash, \uXXXX) are Turtle's too. */
std::string turtleString (const std::string& text) { return jsonString (text); }

void write (const juce::File& file, const juce::MemoryBlock& bytes)
{
    if (! file.getParentDirectory().createDirectory() || ! file.replaceWithData (bytes.getData(), bytes.getSize()))
        throw RenderFailure (ExitCode::badOutput, "cannot write " + inQuotes (file.getFullPathName().toStdString()));
}

void write (const juce::File& file, const std::string& text) { write (file, juce::MemoryBlock (text.data(), text.size())); }

void writeLv2Presets (const std::vector<HostPreset>& presets, const std::string& pluginUri, const juce::File& folder)
{
    const std::string prefixes = "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
                                 "@prefix owl:   <http://www.w3.org/2002/07/owl#> .\n"
                                 "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
                                 "@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
                                 "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
                                 "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
                                 "@prefix xsd:   <http://www.w3.org/2001/XMLSchema#> .\n";

    // The state key is the framework's own; described here so that the presets validate.
    const std::string stateKey = "\n<" + pluginUri + lv2StateKeySuffix + ">\n"
        + "\ta rdf:Property , owl:DatatypeProperty ;\n"
        + "\trdfs:label \"state\" ;\n"
        + "\trdfs:comment \"The plug-in's saved state, in the text its LV2 state stores.\" ;\n"
        + "\trdfs:range xsd:string .\n";
    std::string descriptions = prefixes + stateKey, manifest;

    for (const auto& preset : presets)
    {
        const auto subject = "<" + pluginUri + lv2PresetSuffix + preset.name + ">\n"
            + "\ta pset:Preset ;\n"
            + "\tlv2:appliesTo <" + pluginUri + "> ;\n"
            + "\trdfs:label " + turtleString (preset.label) + " ;\n";

        manifest += "\n" + subject + "\trdfs:seeAlso <" + lv2PresetFile + "> .\n";
        descriptions += "\n" + subject
            + "\trdfs:comment " + turtleString (preset.purpose) + " ;\n"
            + "\tstate:state [\n"
            + "\t\t<" + pluginUri + lv2StateKeySuffix + "> " + turtleString (preset.stateBlob.toBase64Encoding().toStdString()) + "\n"
            + "\t] .\n";
    }

    write (folder.getChildFile (lv2PresetFile), descriptions);
    write (folder.getChildFile (lv2ManifestLines), manifest);
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 6)
    {
        std::cerr << "usage: tidewell_host_presets VST3_BUNDLE LV2_PLUGIN_URI VST3_FOLDER LV2_FOLDER PRESET_FILE...\n";
        return static_cast<int> (ExitCode::usage);
    }

    try
    {
        // No window is opened (see tidewell-render's main).
        ::setenv ("DISPLAY", ":none", 1);
        const juce::ScopedJuceInitialiser_GUI juceInitialiser;
        const juce::File bundle (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
        const std::string pluginUri = argv[2];
        const juce::File vst3Folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[3]));
        const juce::File lv2Folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[4]));

        std::vector<HostPreset> presets;

        for (int i = 5; i < argc; ++i)
            presets.push_back (makePreset (bundle, juce::File::getCurrentWorkingDirectory().getChildFile (argv[i])));

        // A preset renamed or removed leaves no file behind.
        for (const auto& old : vst3Folder.findChildFiles (juce::File::findFiles, false, "*.vstpreset"))
            old.deleteFile();

        for (const auto& preset : presets)
            write (vst3Folder.getChildFile (preset.label + ".vstpreset"), preset.vst3PresetFile);

        writeLv2Presets (presets, pluginUri, lv2Folder);

        juce::MessageManager::getInstance()->runDispatchLoopUntil (lettingGoMilliseconds);
        return 0;
    }
    catch (const RenderFailure& failure)
    {
        std::cerr << "tidewell_host_presets: " << failure.what() << "\n";
        return static_cast<int> (failure.code);
    }
}
