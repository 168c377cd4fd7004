#pragma once

#include "editor/CustomLookAndFeel.h"
#include "editor/CustomLookAndFeelMicro.h"
#include "editor/EditorLayout.h"
#include "editor/GearButtonLAF.h"
#include "editor/OverlayComponent.h"
#include "editor/QuillmarshSlider.h"
#include "editor/ScaledBackground.h"
#include "editor/ToggleWithImageLookAndFeel.h"
#include "editor/traces/TraceDisplay.h"
#include "engine/DisplayFeed.h"
#include "plugin/TidewellAudioProcessor.h"
#include "preferences/SettingsPanel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

/** The plug-in's 768 x 768 window: the backplate, 22 knobs and 15 toggles bound to the
    parameters, three lamps, the version, the gear with its settings panel, the live traces
    and, when a newer release exists, the update banner. */
class TidewellAudioProcessorEditor : public juce::AudioProcessorEditor, public juce::Timer
{
public:
    explicit TidewellAudioProcessorEditor (TidewellAudioProcessor& owner);

    /** Shows the given feed instead of the processor's (pictures and benchmarks). */
    TidewellAudioProcessorEditor (TidewellAudioProcessor& owner, const tidewell::DisplayFeed& feed);

    ~TidewellAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** One refresh tick: ticks the trace display and repaints the band of it that changes,
        switches the lamps and, once per process, shows the update banner. */
    void timerCallback() override;

    // For tests and benchmarks: the trace display's histories and its last repaint band.
    const tidewell::TraceHistories& getTraceHistories() const noexcept { return traceDisplay.getHistories(); }
    juce::Rectangle<int> getLastTickRepaintArea() const noexcept { return traceDisplay.getLastTickRepaintArea(); }

private:
    bool isShown (const char* toggleParameterID) const;

    /** What the toggles and the Target knob ask the trace display to show now. */
    tidewell::TraceDisplay::Shown tracesShown() const;

    // Look-and-feels come before the components that use them, and every attachment after
    // its control, so destruction releases attachments, then controls, then look-and-feels.
    CustomLookAndFeel largeKnobLookAndFeel;
    CustomLookAndFeelMicro microKnobLookAndFeel;
    OverlayComponent updateBanner;
    ToggleWithImageLookAndFeel toggleLookAndFeel;
    std::unique_ptr<GearButtonLAF> gearLookAndFeel;
    juce::TextButton settingsButton;
    std::unique_ptr<SettingsPanel> settingsPanel;
    juce::TooltipWindow tooltipWindow { this, 1000 };
    juce::Label versionLabel;
    std::array<QuillmarshSlider, tidewell::layout::knobs.size()> knobs; // by row of the knob table
    juce::ImageComponent attackLed;
    juce::ImageComponent releaseLed;
    juce::ImageComponent transientLed;
    std::array<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>, tidewell::layout::knobs.size()> sliderAttachments;
    TidewellAudioProcessor& audioProcessor;
    const tidewell::DisplayFeed& displayFeed;
    std::array<juce::ToggleButton, tidewell::layout::toggles.size()> toggles; // by row of the toggle table
    std::array<std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>, tidewell::layout::toggles.size()> buttonAttachments;

    // The backplate, kept scaled for the current pixel scale, and the live traces over it.
    tidewell::ScaledBackground background;
    tidewell::TraceDisplay traceDisplay;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TidewellAudioProcessorEditor)
};
