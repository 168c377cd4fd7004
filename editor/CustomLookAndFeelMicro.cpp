/*
 * Passes the micro knob's artwork, fetched through JUCE's image cache, to the shared
 * KnobPointerLookAndFeel.
 */
#include "editor/CustomLookAndFeelMicro.h"

#include "BinaryData.h"

CustomLookAndFeelMicro::CustomLookAndFeelMicro()
    : KnobPointerLookAndFeel (juce::ImageCache::getFromMemory (BinaryData::microknob_png, BinaryData::microknob_pngSize))
{
}
