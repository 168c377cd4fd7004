#include "editor/ToggleWithImageLookAndFeel.h"

#include "BinaryData.h"

void ToggleWithImageLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    // The image cache decodes each image once per process; these are cache hits.
    const auto onImage = juce::ImageCache::getFromMemory (BinaryData::toggleon_png, BinaryData::toggleon_pngSize);
    const auto offImage = juce::ImageCache::getFromMemory (BinaryData::toggleoff_png, BinaryData::toggleoff_pngSize);
    const auto& image = button.getToggleState() ? onImage : offImage;

    if (image.isValid())
        g.drawImage (image, button.getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit, false);
}
