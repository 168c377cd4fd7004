#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** One image stretched over the component's bounds; lets every mouse click through to what
    lies beneath. The editor's update banner. */
class OverlayComponent : public juce::Component
{
public:
    /** The encoded image bytes must outlive the component (embedded resources do). */
    OverlayComponent (const void* encodedImage, int encodedImageSize);

    void paint (juce::Graphics& g) override;

private:
    const void* imageData;
    int imageDataSize;
    juce::Image image;
};
