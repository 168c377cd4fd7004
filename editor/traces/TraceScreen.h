#pragma once

#include "editor/ScaledBackground.h"
#include "editor/traces/TraceRasteriser.h"

namespace tidewell
{
/** The trace screen (75, 200, 618 x 386 editor pixels): its background and grid kept as
    device pixels, and a canvas on which the traces are drawn over a copy of them, only in
    the rows that the repainted area reaches. */
class TraceScreen
{
public:
    /** Paints as much of the screen as the context's clip reaches: the background and the
        grid, then the picture's traces. */
    void paint (juce::Graphics& g, ScaledBackground& background, const TracePicture& picture);

    /** The grid, as one-pixel white lines across the screen. */
    static void drawGrid (juce::Graphics& g);

private:
    void rebuild (float pixelScale, ScaledBackground& background);

    juce::Image bareScreen; // background and grid, no traces
    juce::Image canvas;
    juce::Point<int> origin; // the device pixel where both start
    float builtFor = 0.0f;
    TraceRasteriser rasteriser;
};
} // namespace tidewell
