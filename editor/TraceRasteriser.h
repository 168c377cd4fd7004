#pragma once

#include "editor/TracePicture.h"

#include <vector>

namespace tidewell
{
/** Draws the traces of a TracePicture straight into the pixels of a canvas that holds the
    trace screen at the display's pixel density. Every trace is a function of x, so each of
    its layers (the fill, the two glows and the core of TraceLook.h) is one vertical span per
    column, found at a few sub-columns of each pixel column; a pixel is covered by the share
    of it the sub-columns' spans cover, so edges are antialiased both ways. A line's layers
    follow it like a round brush: where it turns, the glow rounds the corner. */
class TraceRasteriser
{
public:
    /** The canvas: its size in device pixels, the device pixels per editor pixel, and the
        device pixel of the window at which the canvas starts. */
    void prepare (int canvasWidth, int canvasHeight, float pixelScale, juce::Point<int> canvasOrigin);

    /** Blends the picture's traces into rows [rowBegin, rowEnd) of an RGB canvas holding the
        screen's background; the result of each row is the same whichever rows are drawn. */
    void draw (const TracePicture& picture, juce::Image::BitmapData& canvas, int rowBegin, int rowEnd);

private:
    struct Layer
    {
        juce::PixelARGB colour; // premultiplied
        std::vector<float> top, bottom; // the span of each sub-column, in canvas rows
    };

    void traceColumns (const TracePicture::Trace& trace);
    Layer& nextLayer (juce::Colour colour);
    void addFill (const TracePicture::Trace& trace);
    void addStroke (juce::Colour colour, float width);
    void blendLayers (juce::Image::BitmapData& canvas, int rowBegin, int rowEnd) const;

    float subColumnCentre (int i) const noexcept { return (static_cast<float> (i) + 0.5f) / static_cast<float> (subColumns); }

    int width = 0, height = 0, subColumns = 1;
    float scale = 1.0f;
    juce::Point<int> origin;

    // The trace being drawn, in canvas pixels: its points (one every `step` from firstX),
    // each segment's slope and the cosine of its angle, and its height at each sub-column's centre.
    float firstX = 0.0f, step = 1.0f;
    std::array<float, traces::historyLength> pointY {};
    std::array<float, traces::historyLength - 1> slope {}, cosine {};
    std::array<float, traces::historyLength - 1> segmentHigh {}, segmentLow {}; // its least and greatest y
    std::vector<float> centre;
    std::vector<Layer> layers; // kept between pictures so drawing allocates nothing
    size_t layersUsed = 0;
};
} // namespace tidewell
