#pragma once

#include "editor/CustomLookAndFeel.h"
#include "editor/CustomLookAndFeelMicro.h"
#include "editor/EditorLayout.h"
#include "editor/GearButtonLAF.h"
#include "editor/OverlayComponent.h"
#include "editor/QuillmarshSlider.h"
#include "editor/ScaledBackground.h"
#include "editor/ToggleWithImageLookAndFeel.h"
#include "editor/TraceHistories.h"
#include "editor/TracePicture.h"
#include "editor/TraceScreen.h"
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

    /** One refresh tick: samples the display feed into the histories, asks for a repaint of
        the rows of the trace screen that change, switches the lamps and, once per process,
        shows the update banner. */
    void timerCallback() override;

    const tidewell::TraceHistories& getTraceHistories() const noexcept { return histories; }

    /** What the last tick asked to repaint: a band of the trace screen, or nothing. */
    juce::Rectangle<int> getLastTickRepaintArea() const noexcept { return lastTickRepaintArea; }

private:
    /** The shown traces as the screen would show them now, in the order they are painted. */
    void describeTraces (tidewell::TracePicture& picture) const;
    void repaintChangedRowsOfTheScreen();

    bool isShown (const char* toggleParameterID) const;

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
    tidewell::TraceHistories histories;

    // Drawing state kept between paints: once built for a pixel scale, a paint allocates nothing.
    tidewell::ScaledBackground background;
    tidewell::TraceScreen traceScreen;
    tidewell::TracePicture paintedPicture;

    // What the screen shows since the last repaint a tick asked for, and the next picture.
    tidewell::TracePicture screenPicture, nextPicture;
    bool screenPictureKnown = false;
    juce::Rectangle<int> lastTickRepaintArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TidewellAudioProcessorEditor)
};
