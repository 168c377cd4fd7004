/*
 * Builds the plug-in window from the layout tables and embedded images, then ties its controls to
 * the processor's parameters through attachments. Parameter changes travel through those
 * attachments in both directions, while the timer refreshes the traces and lamps from the display
 * feed. The trace display calls back into the editor to learn which traces to show, so toggles and
 * knobs serve as its settings too. Construction order matters: it fixes the stacking of the
 * children, and the settings panel must exist before the first layout.
 */
#include "editor/TidewellAudioProcessorEditor.h"

#include "foundation/PluginIdentity.h"
#include "preferences/PluginSettings.h"

#include "BinaryData.h"

namespace layout = tidewell::layout;

namespace
{
// The cache shares one decoded image among its users, so further editors need not decode it again.
// Data that cannot be decoded gives an invalid image, not an exception.
juce::Image decodeResource (const char* data, int size)
{
    return juce::ImageCache::getFromMemory (data, size);
}
} // namespace

TidewellAudioProcessorEditor::TidewellAudioProcessorEditor (TidewellAudioProcessor& owner)
    : TidewellAudioProcessorEditor (owner, owner.getDisplayFeed())
{
}

// Members are initialised in the header's order, not this list's. The knobs and toggles that
// tracesShown() reads are declared before traceDisplay, so they exist before the callback can run
// and outlive the display.
TidewellAudioProcessorEditor::TidewellAudioProcessorEditor (TidewellAudioProcessor& owner, const tidewell::DisplayFeed& feed)
    : AudioProcessorEditor (owner),
      updateBanner (BinaryData::updateAvailable_png, BinaryData::updateAvailable_pngSize),
      audioProcessor (owner),
      displayFeed (feed),
      background (decodeResource (BinaryData::backplate_png, BinaryData::backplate_pngSize), layout::editorSize, layout::editorSize),
      traceDisplay (feed, background, [this] { return tracesShown(); })
{
    audioProcessor.startUpdateCheck();
    addAndMakeVisible (traceDisplay); // below every control and the settings panel

    gearLookAndFeel = std::make_unique<GearButtonLAF>();
    settingsButton.setLookAndFeel (gearLookAndFeel.get());
    settingsButton.setTooltip ("Settings");
    settingsButton.setComponentID ("settingsButton");
    addAndMakeVisible (settingsButton);

    settingsPanel = std::make_unique<SettingsPanel>();
    settingsPanel->setComponentID ("settingsPanel");
    addChildComponent (*settingsPanel);
    settingsPanel->onRefreshRateChanged = [this] (int rateHz) { startTimerHz (rateHz); };

    settingsButton.onClick = [this] {
        settingsPanel->setVisible (! settingsPanel->isVisible());

        // The knobs, toggles and lamps are added after the panel and so lie above it until it is
        // raised here. Passing false leaves keyboard focus alone.
        if (settingsPanel->isVisible())
            settingsPanel->toFront (false);
    };

    // A stored rate of 0 or below leaves the timer stopped.
    startTimerHz (tidewell::readRefreshRateHz (*tidewell::getPluginSettings()));

    // Calls resized() at once, which dereferences settingsPanel, so the panel has to be created
    // above. Controls not yet added as children still receive their bounds.
    setSize (layout::editorSize, layout::editorSize);

    // The backplate covers every pixel, so the window need not clear or paint behind it.
    setOpaque (background.coversItsArea());

    // Later children lie on top, so this order decides which knob wins where bounds overlap. The
    // array index stays the table row whatever the order.
    for (const auto* id : layout::knobStackingOrder)
        addAndMakeVisible (knobs[static_cast<size_t> (layout::indexOf (layout::knobs, id))]);

    const auto ledImage = decodeResource (BinaryData::led_png, BinaryData::led_pngSize);

    for (auto* led : { &attackLed, &releaseLed, &transientLed })
    {
        // All three lamps start visible. The first tick sets their real state, so with the timer
        // stopped they stay lit.
        addAndMakeVisible (*led);
        led->setImage (ledImage);
    }

    attackLed.setComponentID ("attackLed");
    releaseLed.setComponentID ("releaseLed");
    transientLed.setComponentID ("transientLed");

    for (size_t i = 0; i < knobs.size(); ++i)
    {
        auto& knob = knobs[i];
        const auto& row = layout::knobs[i];

        if (row.size == layout::KnobSize::large)
            knob.setLookAndFeel (&largeKnobLookAndFeel);
        else
            knob.setLookAndFeel (&microKnobLookAndFeel);

        knob.setComponentID (row.parameterID);
        knob.setSliderStyle (juce::Slider::Rotary);
        knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        knob.setSliderSnapsToMousePosition (false);

        // A knob changes only when its value does; between times a full repaint copies its
        // last picture rather than resampling the rotated pointer again.
        knob.setBufferedToImage (true);
    }

    for (const auto* id : layout::toggleStackingOrder)
    {
        const auto index = static_cast<size_t> (layout::indexOf (layout::toggles, id));
        auto& toggle = toggles[index];

        toggle.setComponentID (id);
        toggle.setLookAndFeel (&toggleLookAndFeel);
        addAndMakeVisible (toggle);
        toggle.setClickingTogglesState (true);
        toggle.setBufferedToImage (true);

        // Turning on one toggle turns off its siblings with the same group id, and clicking the
        // lit one leaves it lit.
        if (layout::toggles[index].radioGroup != layout::noRadioGroup)
            toggle.setRadioGroupId (layout::toggles[index].radioGroup);
    }

    versionLabel.setText (tidewell::versionString, juce::dontSendNotification);
    versionLabel.setComponentID ("versionLabel");
    addAndMakeVisible (versionLabel);

    auto& state = audioProcessor.parameters;

    // Each attachment gives its knob the parameter's range and current value. Dragging scales with
    // that range: over 0 to 100, 10 pixels up adds 10 * 0.003 * 100 = 3.
    for (const auto* id : layout::sliderAttachmentOrder)
    {
        const auto index = static_cast<size_t> (layout::indexOf (layout::knobs, id));
        sliderAttachments[index] = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, id, knobs[index]);
    }

    for (const auto* id : layout::buttonAttachmentOrder)
    {
        const auto index = static_cast<size_t> (layout::indexOf (layout::toggles, id));
        buttonAttachments[index] = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (state, id, toggles[index]);
    }

    for (size_t i = 0; i < knobs.size(); ++i)
        knobs[i].setTooltip (layout::knobs[i].tooltip);

    for (size_t i = 0; i < toggles.size(); ++i)
        toggles[i].setTooltip (layout::toggles[i].tooltip);

    attackLed.setTooltip ("Attack indicator: gain is moving faster (attack).");
    releaseLed.setTooltip ("Release indicator: gain is relaxing (release).");
    transientLed.setTooltip ("Transient indicator: detector sees a transient.");

    // The banner is only named here. timerCallback() adds it as a child, at bounds resized() has
    // already set.
    updateBanner.setComponentID ("updateBanner");
}

TidewellAudioProcessorEditor::~TidewellAudioProcessorEditor()
{
    settingsButton.setLookAndFeel (nullptr);
}

// Positions come from the layout tables alone and ignore the window's actual size.
void TidewellAudioProcessorEditor::resized()
{
    for (size_t i = 0; i < knobs.size(); ++i)
        knobs[i].setBounds (layout::knobs[i].bounds().toRectangle());

    for (size_t i = 0; i < toggles.size(); ++i)
        toggles[i].setBounds (layout::toggles[i].bounds().toRectangle());

    attackLed.setBounds (layout::attackLed.toRectangle());
    releaseLed.setBounds (layout::releaseLed.toRectangle());
    transientLed.setBounds (layout::transientLed.toRectangle());
    updateBanner.setBounds (layout::updateBanner.toRectangle());
    versionLabel.setBounds (layout::versionLabel.toRectangle());
    settingsButton.setBounds (layout::settingsButton.toRectangle());
    settingsPanel->setBounds (layout::settingsPanel.toRectangle());
}

void TidewellAudioProcessorEditor::paint (juce::Graphics& g)
{
    // The trace display is opaque: the framework leaves its area out of this paint.
    background.draw (g);
}

// The id must name a row of layout::toggles, because the lookup result is used as an index
// unchecked.
bool TidewellAudioProcessorEditor::isShown (const char* toggleParameterID) const
{
    return toggles[static_cast<size_t> (layout::indexOf (layout::toggles, toggleParameterID))].getToggleState();
}

tidewell::TraceDisplay::Shown TidewellAudioProcessorEditor::tracesShown() const
{
    tidewell::TraceDisplay::Shown shown;

    // Slots are chosen by the trace's enum value, so the order of this table does not matter.
    for (const auto& [trace, toggle] : tidewell::TraceDisplay::toggles)
        shown.traces[static_cast<size_t> (trace)] = isShown (toggle);

    shown.targetKnobValue = knobs[static_cast<size_t> (layout::indexOf (layout::knobs, tidewell::ParamIDs::level))].getValue();
    return shown;
}
