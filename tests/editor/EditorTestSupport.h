#pragma once

#include "editor/TidewellAudioProcessorEditor.h"
#include "preferences/PluginSettings.h"
#include "tests/support/ReferenceParameters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string_view>

namespace juce::detail
{
// The framework's own message dispatch, as its plug-in clients on Linux drive it.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce::detail

namespace tidewell::test
{
/** Runs every message already posted (button clicks, asynchronous updates). */
inline void dispatchPendingMessages()
{
    for (int i = 0; i < 1000 && juce::detail::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

/** A processor whose update check asks a closed loopback port, so no test reaches the network. */
inline std::unique_ptr<TidewellAudioProcessor> makeOfflineProcessor()
{
    return std::make_unique<TidewellAudioProcessor> (juce::URL ("http://127.0.0.1:9/version.txt"));
}

inline juce::File settingsFile()
{
    return createPluginSettingsOptions().getDefaultFile();
}

/** Puts the settings file in the given state (empty text: no file) as a hand edit would,
    and makes the process's settings object read it again. */
inline void useSettingsFile (const juce::String& refreshRateText, const juce::String& checkForUpdatesText = {})
{
    settingsFile().deleteFile();
    getPluginSettings()->clear();

    if (refreshRateText.isNotEmpty() || checkForUpdatesText.isNotEmpty())
    {
        juce::String text ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n");

        if (refreshRateText.isNotEmpty())
            text << "  <VALUE name=\"refreshRateHz\" val=\"" << refreshRateText << "\"/>\n";

        if (checkForUpdatesText.isNotEmpty())
            text << "  <VALUE name=\"checkForUpdates\" val=\"" << checkForUpdatesText << "\"/>\n";

        settingsFile().getParentDirectory().createDirectory();
        settingsFile().replaceWithText (text + "</PROPERTIES>\n");
    }

    getPluginSettings()->reload();
    getPluginSettings()->setNeedsToBeSaved (false);
}

/** The settings as the next process would read them from disk. */
inline std::unique_ptr<juce::ApplicationProperties> settingsOnDisk()
{
    auto properties = std::make_unique<juce::ApplicationProperties>();
    properties->setStorageParameters (createPluginSettingsOptions());
    return properties;
}

template <typename ComponentType = juce::Component>
ComponentType* child (juce::Component& parent, const juce::String& componentID)
{
    return dynamic_cast<ComponentType*> (parent.findChildWithID (componentID));
}

/** The front-most child, leaving out the tooltip window (which always stays on top). */
inline juce::Component* frontMostChild (juce::Component& parent)
{
    for (int i = parent.getNumChildComponents(); --i >= 0;)
        if (dynamic_cast<juce::TooltipWindow*> (parent.getChildComponent (i)) == nullptr)
            return parent.getChildComponent (i);

    return nullptr;
}

/** The button of a panel with the given text. */
inline juce::Button* buttonWithText (juce::Component& parent, const juce::String& text)
{
    for (auto* c : parent.getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (c); button != nullptr && button->getButtonText() == text)
            return button;

    return nullptr;
}

inline float parameterValue (TidewellAudioProcessor& processor, const char* id)
{
    return processor.parameters.getRawParameterValue (id)->load();
}

inline void setParameter (TidewellAudioProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

/** The seven trace toggles, in the order the editor paints their traces. */
inline constexpr const char* traceToggles[] = { ParamIDs::showDeltaToggle, ParamIDs::showInputToggle, ParamIDs::showAppliedGainToggle,
                                                ParamIDs::showTargetToggle, ParamIDs::showThresholdToggle, ParamIDs::showOutputToggle,
                                                ParamIDs::transientToggle };

/** Switches on the traces of these toggles and every other trace off. */
inline void showTraces (TidewellAudioProcessor& processor, std::initializer_list<const char*> shown)
{
    // By text: the same ID may be spelt by different copies of its literal in different files.
    const auto isShown = [&shown] (std::string_view id) { return std::any_of (shown.begin(), shown.end(), [id] (const char* s) { return id == s; }); };

    for (const auto* id : traceToggles)
        setParameter (processor, id, isShown (id) ? 1.0f : 0.0f);
}

/** The editor's whole face at one logical pixel per editor pixel. */
inline juce::Image paintEditor (juce::Component& editor, float scale = 1.0f)
{
    return editor.createComponentSnapshot (editor.getLocalBounds(), true, scale);
}

/** Whether two images hold the same colour in every pixel. */
inline bool sameImages (const juce::Image& a, const juce::Image& b)
{
    const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData pb (b, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < pa.height; ++y)
        for (int x = 0; x < pa.width; ++x)
            if (pa.getPixelColour (x, y) != pb.getPixelColour (x, y))
                return false;

    return true;
}
} // namespace tidewell::test
