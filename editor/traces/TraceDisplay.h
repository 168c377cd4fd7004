#pragma once

#include "editor/ScaledBackground.h"
#include "editor/traces/TraceHistories.h"
#include "editor/traces/TracePicture.h"
#include "editor/traces/TraceScreen.h"
#include "engine/DisplayFeed.h"
#include "plugin/ParameterIDs.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <utility>

namespace tidewell
{
/** The live traces on the trace screen: the histories each refresh tick fills from the display
    feed, the pictures they make, the screen's cached drawing and the band of rows a tick
    repaints. The window places it over the screen and ticks it from its own timer; it reads
    the engine only through the display feed, and the window's controls only as `Shown`. */
class TraceDisplay final : public juce::Component
{
public:
    /** What the window's controls ask the screen to show: which traces their toggles switch
        on, and where the Target knob stands (the guides' scale follows it). */
    struct Shown
    {
        std::array<bool, traces::traceCount> traces {}; // by traces::Trace
        double targetKnobValue = 0.0;

        bool shows (traces::Trace trace) const noexcept { return traces[static_cast<size_t> (trace)]; }
    };

    /** The toggle that shows each trace; the threshold toggle shows the difference with it. */
    static constexpr std::pair<traces::Trace, const char*> toggles[] = {
        { traces::Trace::delta, ParamIDs::showDeltaToggle },
        { traces::Trace::input, ParamIDs::showInputToggle },
        { traces::Trace::appliedGain, ParamIDs::showAppliedGainToggle },
        { traces::Trace::detector, ParamIDs::showTargetToggle },
        { traces::Trace::difference, ParamIDs::showThresholdToggle },
        { traces::Trace::threshold, ParamIDs::showThresholdToggle },
        { traces::Trace::output, ParamIDs::showOutputToggle },
        { traces::Trace::transient, ParamIDs::transientToggle },
    };

    /** Asked, at each tick and paint, what the window's controls show now. */
    using ShownSource = std::function<Shown()>;

    /** Paints over `backgroundToPaintOver`, the window's backplate, which it shares. */
    TraceDisplay (const DisplayFeed& feedToShow, ScaledBackground& backgroundToPaintOver, ShownSource whatIsShown);

    /** Where the screen lies in the window, in editor pixels. */
    static juce::Rectangle<int> getArea() noexcept { return layout::traceScreen.toRectangle(); }

    /** One refresh tick: samples the display feed into the histories and repaints the band of
        the screen whose pixels change with it. */
    void tick();

    /** Paints as much of the screen as the context's clip reaches, over the background. */
    void paint (juce::Graphics& g) override;

    const TraceHistories& getHistories() const noexcept { return histories; }

    /** What the last tick asked to repaint: a band of the screen, or nothing. */
    juce::Rectangle<int> getLastTickRepaintArea() const noexcept { return lastTickRepaintArea; }

private:
    void sampleFeed (const Shown& shown);
    juce::Rectangle<int> changedRows (const Shown& shown);

    /** The shown traces as the screen would show them now, in the order they are painted. */
    void describe (TracePicture& picture, const Shown& shown) const;

    const DisplayFeed& feed;
    ScaledBackground& background;
    ShownSource shownNow;
    TraceHistories histories;

    // Drawing state kept between paints: once built for a pixel scale, a paint allocates nothing.
    TraceScreen screen;
    TracePicture paintedPicture;

    // What the screen shows since the last repaint a tick asked for, and the next picture.
    TracePicture screenPicture, nextPicture;
    bool screenPictureKnown = false;
    juce::Rectangle<int> lastTickRepaintArea;
};
} // namespace tidewell
