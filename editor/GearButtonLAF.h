#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Draws the settings button as a translucent disc with a gear sign, whatever its text. */
class GearButtonLAF : public juce::LookAndFeel_V4
{
public:
    GearButtonLAF() = default;

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;

    /** The disc's darkness: stronger under the mouse, strongest while pressed. */
    static float discAlpha (bool highlighted, bool down) noexcept;
};
