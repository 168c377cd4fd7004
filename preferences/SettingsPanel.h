#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The small preferences card the editor's gear button shows: whether the update check may
    report a newer release, the display's refresh rate, the support e-mail link and the
    version. Every click is saved to the settings file at once. */
class SettingsPanel : public juce::Component
{
public:
    static constexpr int width = 260;
    static constexpr int height = 250;

    SettingsPanel();

    /** Called with the new rate in Hz after a rate change has been saved. */
    std::function<void (int)> onRefreshRateChanged;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void refreshRateClicked();

    juce::ToggleButton checkForUpdatesToggle { "Check for updates on startup" };
    juce::TextButton rate24Button { "24" };
    juce::TextButton rate30Button { "30" };
    juce::TextButton rate48Button { "48" };
    juce::TextButton rate60Button { "60" };
    juce::TextButton emailButton;
    juce::TextButton closeButton { "x" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsPanel)
};
