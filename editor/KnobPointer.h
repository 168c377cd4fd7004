#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tidewell
{
/** Draws a knob's pointer image stretched to the knob's bounds and turned about their centre.
    The pointer stands at 12 o'clock in the image, so angle 0 points up and positive angles
    turn clockwise. The knob body itself is printed on the backplate. */
void drawKnobPointer (juce::Graphics& g, const juce::Image& pointer, int x, int y, int width, int height,
                      float sliderPos, float rotaryStartAngle, float rotaryEndAngle);

/** The transform drawKnobPointer uses, for an image of the given size. */
juce::AffineTransform knobPointerTransform (int imageWidth, int imageHeight, int x, int y, int width, int height,
                                            float angle);

/** Draws rotary knobs as their pointer image alone (drawKnobPointer); the two knob sizes,
    CustomLookAndFeel and CustomLookAndFeelMicro, differ only in the image they give it. */
class KnobPointerLookAndFeel : public juce::LookAndFeel_V4
{
public:
    explicit KnobPointerLookAndFeel (juce::Image pointerImage);

    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

private:
    juce::Image pointer;
};
} // namespace tidewell
