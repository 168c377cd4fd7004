/*
 * Passes the small knob's artwork, fetched through JUCE's image cache, to KnobPointerLookAndFeel.
 */
#include "editor/CustomLookAndFeel.h"

#include "BinaryData.h"

CustomLookAndFeel::CustomLookAndFeel()
    : KnobPointerLookAndFeel (juce::ImageCache::getFromMemory (BinaryData::smallknob_png, BinaryData::smallknob_pngSize))
{
}
