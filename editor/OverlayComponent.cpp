/*
 * Fetches an image from encoded bytes through JUCE's image cache at construction, then paints it
 * to fill the component without keeping its proportions.
 */
#include "editor/OverlayComponent.h"

OverlayComponent::OverlayComponent (const void* encodedImage, int encodedImageSize)
    : imageData (encodedImage),
      imageDataSize (encodedImageSize),
      image (juce::ImageCache::getFromMemory (imageData, imageDataSize))
{
    setInterceptsMouseClicks (false, false);
}

void OverlayComponent::paint (juce::Graphics& g)
{
    g.drawImage (image, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit, false);
}
