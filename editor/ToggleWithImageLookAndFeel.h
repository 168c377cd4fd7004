#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Draws a toggle as a lit or unlit disc image filling the button, over the well printed
    on the backplate. Pressed and hovered states look the same as the normal state. */
class ToggleWithImageLookAndFeel : public juce::LookAndFeel_V4
{
public:
    ToggleWithImageLookAndFeel() = default;

    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool shouldDrawButtonAsHighlighted,
                           bool shouldDrawButtonAsDown) override;
};
