/*
 * Turns a slider position into an angle and draws the pointer image rotated by it, with the
 * look-and-feel forwarding to the free drawing function.
 */
#include "editor/KnobPointer.h"

namespace tidewell
{
juce::AffineTransform knobPointerTransform (int imageWidth, int imageHeight, int x, int y, int width, int height,
                                            float angle)
{
    const auto imageW = static_cast<float> (imageWidth);
    const auto imageH = static_cast<float> (imageHeight);
    const auto centreX = static_cast<float> (x) + static_cast<float> (width) * 0.5f;
    const auto centreY = static_cast<float> (y) + static_cast<float> (height) * 0.5f;

    // The image's centre goes to the origin first, so that scaling and turning act about it. For a
    // 200 x 200 image on a 50 x 50 knob at (10, 20), the top middle (100, 0) becomes (0, -100),
    // then (0, -25); a quarter turn makes it (25, 0), and it lands at (60, 45).
    return juce::AffineTransform::translation (-imageW * 0.5f, -imageH * 0.5f)
        .scaled (static_cast<float> (width) / imageW, static_cast<float> (height) / imageH)
        .rotated (angle)
        .translated (centreX, centreY);
}

void drawKnobPointer (juce::Graphics& g, const juce::Image& pointer, int x, int y, int width, int height,
                      float sliderPos, float rotaryStartAngle, float rotaryEndAngle)
{
    // An invalid image has size 0, which knobPointerTransform would divide by.
    if (! pointer.isValid())
        return;

    const auto angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);
    g.drawImageTransformed (pointer, knobPointerTransform (pointer.getWidth(), pointer.getHeight(), x, y, width, height, angle), false);
}

KnobPointerLookAndFeel::KnobPointerLookAndFeel (juce::Image pointerImage)
    : pointer (std::move (pointerImage))
{
}

void KnobPointerLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                               float rotaryStartAngle, float rotaryEndAngle, juce::Slider&)
{
    drawKnobPointer (g, pointer, x, y, width, height, sliderPos, rotaryStartAngle, rotaryEndAngle);
}
} // namespace tidewell
