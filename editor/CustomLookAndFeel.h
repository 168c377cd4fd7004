#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Draws the 90 x 90 knobs: only the pointer, turned to the knob's value. */
class CustomLookAndFeel : public juce::LookAndFeel_V4
{
public:
    CustomLookAndFeel();

    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

private:
    juce::Image knobImage;
};
