/*
 * Builds a fixed-size settings card that reads the stored values once, when it is constructed, and
 * writes changes back from the click handlers. The four rate buttons form one radio group and
 * share refreshRateClicked, which works out the chosen rate, saves it and then calls
 * onRefreshRateChanged. Closing only hides the card, so showing it again brings back the same
 * controls without reading the settings anew.
 */
#include "preferences/SettingsPanel.h"

#include "foundation/PluginIdentity.h"
#include "preferences/PluginSettings.h"

namespace
{
// Radio groups work among buttons with the same parent, so the number only has to be non-zero
// (zero means no group) and unused by other buttons on this panel.
constexpr int rateRadioGroup = 42;
constexpr int margin = 14;

// The top byte is the alpha: 0xf2 is 242 of 255, about 95 % opaque, so what lies behind the card
// shows through faintly.
const juce::Colour cardColour { 0xf2141420 };
const juce::Colour buttonColour { 0xff2a2a3a };
const juce::Colour buttonOnColour { 0xff4a6aaa };
const juce::Colour captionColour { 0xff888899 };

juce::String footerText()
{
    return juce::String (tidewell::productName) + " v" + tidewell::versionString + "  " + juce::String::charToString (0x00b7) + "  "
        + tidewell::makerWebAddress;
}
} // namespace

SettingsPanel::SettingsPanel()
{
    emailButton.setButtonText (juce::String ("Email: ") + tidewell::supportEmailAddress);
    // This calls resized() at once. That works before the children are added, because they are
    // members that already exist and they keep the bounds they are given.
    setSize (width, height);

    checkForUpdatesToggle.setToggleState (tidewell::readCheckForUpdates (*tidewell::getPluginSettings()), juce::dontSendNotification);
    checkForUpdatesToggle.setColour (juce::ToggleButton::textColourId, juce::Colours::white);
    checkForUpdatesToggle.onClick = [this] { tidewell::writeCheckForUpdates (checkForUpdatesToggle.getToggleState()); };
    addAndMakeVisible (checkForUpdatesToggle);

    // Only read here: with 100 stored the "60" button lights, yet the file keeps 100 until a rate
    // button is clicked.
    const auto storedRate = tidewell::readRefreshRateHz (*tidewell::getPluginSettings());

    for (auto* button : { &rate24Button, &rate30Button, &rate48Button, &rate60Button })
    {
        // Within a group a click can light a button but not unlight it, so clicking the lit one
        // leaves it on.
        button->setRadioGroupId (rateRadioGroup);
        button->setClickingTogglesState (true);
        button->setColour (juce::TextButton::buttonColourId, buttonColour);
        button->setColour (juce::TextButton::buttonOnColourId, buttonOnColour);
        button->setColour (juce::TextButton::textColourOffId, juce::Colours::white.withAlpha (0.75f));
        button->setColour (juce::TextButton::textColourOnId, juce::Colours::white);
        button->onClick = [this] { refreshRateClicked(); };
        addAndMakeVisible (*button);
    }

    // Any rate other than the three slower choices (a hand-edited one included) lights "60".
    rate24Button.setToggleState (storedRate == 24, juce::dontSendNotification);
    rate30Button.setToggleState (storedRate == 30, juce::dontSendNotification);
    rate48Button.setToggleState (storedRate == 48, juce::dontSendNotification);
    rate60Button.setToggleState (storedRate != 24 && storedRate != 30 && storedRate != 48, juce::dontSendNotification);

    emailButton.setColour (juce::TextButton::buttonColourId, buttonColour);
    emailButton.setColour (juce::TextButton::textColourOffId, juce::Colours::white.withAlpha (0.75f));
    emailButton.onClick = [] { juce::URL (juce::String ("mailto:") + tidewell::supportEmailAddress).launchInDefaultBrowser(); };
    addAndMakeVisible (emailButton);

    closeButton.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    closeButton.setColour (juce::TextButton::textColourOffId, juce::Colours::white.withAlpha (0.55f));
    closeButton.onClick = [this] { setVisible (false); };
    addAndMakeVisible (closeButton);
}

void SettingsPanel::refreshRateClicked()
{
    // The rate comes from the buttons' states, not from which one sent the click.
    const auto rate = rate24Button.getToggleState() ? 24
        : rate30Button.getToggleState()             ? 30
        : rate48Button.getToggleState()             ? 48
                                                    : 60;
    // Saved first, so that a callback which reads the settings does not find the old rate.
    tidewell::writeRefreshRateHz (rate);

    if (onRefreshRateChanged)
        onRefreshRateChanged (rate);
}

void SettingsPanel::resized()
{
    const auto w = getWidth();
    // The 37 is two margins of 14 and three gaps of 3. At width 260 this gives 223 / 4 = 55, so
    // the buttons start at 14, 72, 130 and 188; the 3 pixels lost to rounding are left over at the
    // right.
    const auto rateWidth = (w - 37) / 4;

    closeButton.setBounds (w - 28, 7, 22, 22);
    checkForUpdatesToggle.setBounds (margin, 44, w - 2 * margin, 22);
    rate24Button.setBounds (margin, 116, rateWidth, 24);
    rate30Button.setBounds (rateWidth + 17, 116, rateWidth, 24);
    rate48Button.setBounds (2 * rateWidth + 20, 116, rateWidth, 24);
    rate60Button.setBounds (3 * rateWidth + 23, 116, rateWidth, 24);
    emailButton.setBounds (margin, 154, w - 2 * margin, 26);
}

void SettingsPanel::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto bounds = getLocalBounds().toFloat();
    constexpr float cornerRadius = 8.0f;

    g.setColour (cardColour);
    g.fillRoundedRectangle (bounds, cornerRadius);
    g.setColour (juce::Colours::white.withAlpha (0.13f));
    // The half-pixel inset keeps the whole 1-pixel stroke inside the component, where its outer
    // half would otherwise be clipped; jmax stops the size going negative on an empty panel.
    g.drawRoundedRectangle (bounds.reduced (0.5f).withWidth (juce::jmax (0.0f, bounds.getWidth() - 1.0f)).withHeight (juce::jmax (0.0f, bounds.getHeight() - 1.0f)),
                            cornerRadius, 1.0f);

    g.setColour (juce::Colours::white);
    g.setFont (juce::FontOptions (12.0f, juce::Font::bold));
    g.drawText ("Settings", margin, 9, w - 46, 20, juce::Justification::left, true);

    g.setColour (juce::Colours::white.withAlpha (0.10f));
    g.drawHorizontalLine (34, 0.0f, static_cast<float> (w));

    g.setColour (captionColour);
    g.setFont (juce::FontOptions (10.0f));
    g.drawText ("Refresh rate (fps):", margin, 98, w - 2 * margin, 14, juce::Justification::left, true);
    g.drawText (footerText(), margin, h - 18, w - 2 * margin, 14, juce::Justification::left, true);
}
