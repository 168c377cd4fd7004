#include "editor/ScaledBackground.h"

#include <cmath>

namespace tidewell
{
ScaledBackground::ScaledBackground (juce::Image artworkToUse, int logicalWidth, int logicalHeight)
    : artwork (std::move (artworkToUse)),
      area (0.0f, 0.0f, static_cast<float> (logicalWidth), static_cast<float> (logicalHeight))
{
}

void ScaledBackground::drawStretched (juce::Graphics& g, const juce::Image& artwork, juce::Rectangle<float> area)
{
    g.drawImage (artwork, area, juce::RectanglePlacement::stretchToFit, false);
}

void ScaledBackground::rebuild (float pixelScale)
{
    scaledFor = pixelScale;
    scaled = {};

    if (! artwork.isValid())
        return;

    const auto width = juce::roundToInt (area.getWidth() * pixelScale);
    const auto height = juce::roundToInt (area.getHeight() * pixelScale);
    scaled = juce::Image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());

    juce::Graphics imageGraphics (scaled);
    imageGraphics.addTransform (juce::AffineTransform::scale (pixelScale));
    drawStretched (imageGraphics, artwork, area);

    // An opaque plate kept without alpha is copied rather than blended on every paint.
    if (isOpaque (scaled))
        scaled = scaled.convertedToFormat (juce::Image::RGB);
}

bool ScaledBackground::isOpaque (const juce::Image& image)
{
    if (! image.hasAlphaChannel())
        return true;

    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    const auto argb = pixels.pixelFormat == juce::Image::ARGB; // read directly: the artwork has millions of pixels

    for (int y = 0; y < pixels.height; ++y)
    {
        const auto* line = pixels.getLinePointer (y);

        for (int x = 0; x < pixels.width; ++x)
        {
            const auto alpha = argb ? reinterpret_cast<const juce::PixelARGB*> (line + x * pixels.pixelStride)->getAlpha()
                                    : pixels.getPixelColour (x, y).getAlpha();

            if (alpha != 255)
                return false;
        }
    }

    return true;
}

void ScaledBackground::draw (juce::Graphics& g)
{
    const auto pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();

    // Beyond any real display's density the cache would only waste memory.
    constexpr float largestCachedScale = 4.0f;

    if (pixelScale <= 0.0f || pixelScale > largestCachedScale || ! std::isfinite (pixelScale))
    {
        drawStretched (g, artwork, area);
        return;
    }

    if (std::abs (pixelScale - scaledFor) > 1.0e-4f)
        rebuild (pixelScale);

    // The context scales by pixelScale, so this maps the cached pixels one to one.
    g.drawImageTransformed (scaled, juce::AffineTransform::scale (1.0f / pixelScale), false);
}
} // namespace tidewell
