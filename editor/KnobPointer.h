#pragma once

#include <juce_graphics/juce_graphics.h>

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
} // namespace tidewell
