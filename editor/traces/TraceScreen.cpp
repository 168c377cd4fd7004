/*
 * Renders the background and grid once per pixel scale, then paints by copying the clipped rows of
 * that image into a second one, blending the traces over the copy and drawing the result. Both
 * images and the rasteriser share one size and origin in device pixels, so they are set up
 * together. Rows outside the clip keep their earlier pixels, which the clip also keeps from being
 * shown.
 */
#include "editor/traces/TraceScreen.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tidewell
{
void TraceScreen::drawGrid (juce::Graphics& g)
{
    g.setColour (traces::colours::grid.withAlpha (traces::gridAlpha));

    for (const auto fraction : traces::gridFractions)
    {
        const auto y = static_cast<int> (std::nearbyint (traces::bottom - traces::height * fraction));
        g.drawHorizontalLine (y, traces::left, traces::right);
    }
}

void TraceScreen::rebuild (float pixelScale, ScaledBackground& background)
{
    builtFor = pixelScale;
    // Rounding outwards takes in partly covered device pixels: at scale 1.5 the left edge, 112.5,
    // gives 112 and the right edge, 1039.5, gives 1040, so the width is 928.
    origin = { static_cast<int> (std::floor (traces::left * pixelScale)), static_cast<int> (std::floor (traces::top * pixelScale)) };
    const auto width = static_cast<int> (std::ceil (traces::right * pixelScale)) - origin.x;
    const auto height = static_cast<int> (std::ceil (traces::bottom * pixelScale)) - origin.y;

    // Device pixels without alpha, as the cached backplate is kept, so a copy needs no blending.
    bareScreen = juce::Image (juce::Image::RGB, width, height, true, juce::SoftwareImageType());
    canvas = juce::Image (juce::Image::RGB, width, height, true, juce::SoftwareImageType());

    juce::Graphics g (bareScreen);
    // The transform added last acts on coordinates first: drawing is scaled to device pixels, then
    // shifted by the origin.
    g.addTransform (juce::AffineTransform::translation (static_cast<float> (-origin.x), static_cast<float> (-origin.y)));
    g.addTransform (juce::AffineTransform::scale (pixelScale));
    background.draw (g);
    g.reduceClipRegion (layout::traceScreen.toRectangle());
    drawGrid (g);

    rasteriser.prepare (width, height, pixelScale, origin);
}

void TraceScreen::paint (juce::Graphics& g, ScaledBackground& background, const TracePicture& picture)
{
    const auto screen = layout::traceScreen.toRectangle();
    const auto clip = g.getClipBounds().getIntersection (screen);
    const auto pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();

    // The negated comparison also turns away NaN; the scale is a divisor below.
    if (clip.isEmpty() || ! (pixelScale > 0.0f) || ! std::isfinite (pixelScale))
        return;

    if (std::abs (pixelScale - builtFor) > 1.0e-4f)
        rebuild (pixelScale, background);

    const auto rowBegin = std::clamp (static_cast<int> (std::floor (static_cast<float> (clip.getY()) * pixelScale)) - origin.y, 0, canvas.getHeight());
    const auto rowEnd = std::clamp (static_cast<int> (std::ceil (static_cast<float> (clip.getBottom()) * pixelScale)) - origin.y, rowBegin, canvas.getHeight());

    {
        // This block ends both pixel accesses before the canvas is drawn.
        const juce::Image::BitmapData bare (bareScreen, juce::Image::BitmapData::readOnly);
        juce::Image::BitmapData pixels (canvas, juce::Image::BitmapData::readWrite);

        // Traces blend into what is already there, so without this copy they would build up from
        // one paint to the next.
        for (int row = rowBegin; row < rowEnd; ++row)
            std::memcpy (pixels.getLinePointer (row), bare.getLinePointer (row), static_cast<size_t> (pixels.width * pixels.pixelStride));

        rasteriser.draw (picture, pixels, rowBegin, rowEnd);
    }

    juce::Graphics::ScopedSaveState clipToScreen (g);
    g.reduceClipRegion (screen);
    g.drawImageTransformed (canvas,
                            juce::AffineTransform::scale (1.0f / pixelScale)
                                .translated (static_cast<float> (origin.x) / pixelScale, static_cast<float> (origin.y) / pixelScale),
                            false);
}
} // namespace tidewell
