#include "editor/CustomLookAndFeelMicro.h"

#include "editor/KnobPointer.h"

#include "BinaryData.h"

CustomLookAndFeelMicro::CustomLookAndFeelMicro()
    : knobImage (juce::ImageCache::getFromMemory (BinaryData::microknob_png, BinaryData::microknob_pngSize))
{
}

void CustomLookAndFeelMicro::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                               float rotaryStartAngle, float rotaryEndAngle, juce::Slider&)
{
    tidewell::drawKnobPointer (g, knobImage, x, y, width, height, sliderPos, rotaryStartAngle, rotaryEndAngle);
}
