#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Draws the 43 x 43 knobs: only the pointer, turned to the knob's value. */
class CustomLookAndFeelMicro : public juce::LookAndFeel_V4
{
public:
    CustomLookAndFeelMicro();

    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

private:
    juce::Image knobImage;
};
