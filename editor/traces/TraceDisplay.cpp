// The trace display's tick, its repaint band and its paint.
#include "editor/traces/TraceDisplay.h"

namespace tidewell
{
namespace
{
constexpr float deltaCentre = 0.25f; // equal input and output levels sit on the centre line
} // namespace

TraceDisplay::TraceDisplay (const DisplayFeed& feedToShow, ScaledBackground& backgroundToPaintOver, ShownSource whatIsShown)
    : feed (feedToShow), background (backgroundToPaintOver), shownNow (std::move (whatIsShown))
{
    setComponentID ("traceDisplay");
    setBounds (getArea());
    setOpaque (true); // the backplate's screen lies under every pixel
    setInterceptsMouseClicks (false, false);
}

void TraceDisplay::tick()
{
    const auto shown = shownNow();
    sampleFeed (shown);

    if (const auto band = changedRows (shown); ! band.isEmpty())
        repaint (band - getPosition());
}

void TraceDisplay::sampleFeed (const Shown& shown)
{
    constexpr auto relaxed = DisplayFeed::relaxed;
    const auto slot = static_cast<size_t> (histories.writeIndex);

    // Each level is read once, so the delta below agrees with the levels stored beside it.
    const auto inputRms = feed.inputRms.load();
    const auto outputRms = feed.outputRms.load();
    histories.inputHistory[slot] = inputRms;
    histories.outputHistory[slot] = outputRms;
    histories.detectorHistory[slot] = feed.detectorRms.load();
    histories.gainHistory[slot] = feed.appliedGain.load (relaxed);
    histories.transientHistory[slot] = feed.transientFlux.load (relaxed) - feed.transientThreshold.load (relaxed);

    // While the delta trace is hidden, (input - output) - 0.75 is stored: if the trace is
    // switched on, those entries lie at the bottom edge rather than showing an unseen past.
    if (shown.shows (traces::Trace::delta))
        histories.deltaHistory[slot] = (outputRms - inputRms) + deltaCentre;
    else
        histories.deltaHistory[slot] = (inputRms - outputRms) - 0.75f;

    histories.differenceHistory[slot] = feed.levelDifference[0].load (relaxed);
    histories.thresholdHistory[slot] = feed.effectiveThreshold.load (relaxed);

    histories.writeIndex = (histories.writeIndex + 1) % traces::historyLength;
}

juce::Rectangle<int> TraceDisplay::changedRows (const Shown& shown)
{
    // The screen changes only where the traces now lie or lay at the last repaint: the
    // band of rows between them, across the screen's width, or nothing at all.
    describe (nextPicture, shown);
    const auto area = getArea();
    juce::Range<int> rows;

    if (! screenPictureKnown)
        rows = { area.getY(), area.getBottom() };
    else if (! (nextPicture == screenPicture))
    {
        const auto now = nextPicture.rowsCovered();
        const auto before = screenPicture.rowsCovered();
        rows = now.isEmpty() ? before : (before.isEmpty() ? now : now.getUnionWith (before));
    }

    lastTickRepaintArea = { area.getX(), rows.getStart(), area.getWidth(), rows.getLength() };

    if (! lastTickRepaintArea.isEmpty())
    {
        std::swap (screenPicture, nextPicture);
        screenPictureKnown = true;
    }

    return lastTickRepaintArea;
}

void TraceDisplay::describe (TracePicture& picture, const Shown& shown) const
{
    picture.clear();
    const auto guideScale = traces::guideScale (shown.targetKnobValue);

    for (const auto& style : traces::paintOrder)
    {
        if (! shown.shows (style.trace))
            continue;

        auto& trace = picture.add (style.colour, style.fillAlpha, traces::fillBaseY (style.fillBase));
        const auto& history = histories.of (style.trace);
        const auto mapInto = [&] (auto&& mapValue) {
            for (int k = 0; k < traces::historyLength; ++k)
                trace.y[static_cast<size_t> (k)] = mapValue (histories.entry (history, k));
        };
        const auto linear = [] (float scale) { return [scale] (float value) { return traces::linearY (value, scale); }; };

        switch (style.trace)
        {
            case traces::Trace::delta: mapInto (traces::deltaY); break;
            case traces::Trace::input:
            case traces::Trace::detector:
            case traces::Trace::output: mapInto (traces::levelY); break;
            case traces::Trace::appliedGain: mapInto (linear (traces::gainScale)); break;
            case traces::Trace::difference:
            case traces::Trace::threshold: mapInto (linear (guideScale)); break;
            case traces::Trace::transient: mapInto (linear (traces::transientScale)); break;
        }
    }
}

void TraceDisplay::paint (juce::Graphics& g)
{
    // The screen draws in editor pixels, as the backplate under it does.
    g.setOrigin (-getPosition());
    describe (paintedPicture, shownNow());
    screen.paint (g, background, paintedPicture);
}
} // namespace tidewell
