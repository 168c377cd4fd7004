#include "editor/CustomLookAndFeel.h"

#include "editor/KnobPointer.h"

#include "BinaryData.h"

CustomLookAndFeel::CustomLookAndFeel()
    : knobImage (juce::ImageCache::getFromMemory (BinaryData::smallknob_png, BinaryData::smallknob_pngSize))
{
}

void CustomLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                          float rotaryStartAngle, float rotaryEndAngle, juce::Slider&)
{
    tidewell::drawKnobPointer (g, knobImage, x, y, width, height, sliderPos, rotaryStartAngle, rotaryEndAngle);
}
