#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tidewell
{
/** The backplate stretched over the editor, kept already scaled for the display's pixel
    density. Drawing the 2048-pixel artwork scaled on every repaint is most of a paint's
    cost; this draws it once per scale factor and then copies pixels one to one, giving the
    same picture. At a host scale of 2 the cached image is 1536 pixels wide, made from the
    full-resolution artwork, so the face stays sharp. */
class ScaledBackground
{
public:
    ScaledBackground (juce::Image artwork, int logicalWidth, int logicalHeight);

    /** True when the artwork decoded and has no transparent pixel. */
    bool coversItsArea() const { return artwork.isValid() && isOpaque (artwork); }

    /** Draws the background at (0, 0) in the context's logical coordinates. */
    void draw (juce::Graphics& g);

    /** The artwork stretched over the logical area, drawn directly (the uncached way). */
    static void drawStretched (juce::Graphics& g, const juce::Image& artwork, juce::Rectangle<float> area);

private:
    void rebuild (float pixelScale);
    static bool isOpaque (const juce::Image& image);

    juce::Image artwork;
    juce::Rectangle<float> area;
    juce::Image scaled;
    float scaledFor = 0.0f;
};
} // namespace tidewell
