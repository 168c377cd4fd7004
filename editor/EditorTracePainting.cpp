// The editor's paint: the backplate, then the trace screen with the grid and the traces the
// display toggles select. Reads only the editor's own histories, toggles and Target knob.
#include "editor/TidewellAudioProcessorEditor.h"

namespace traces = tidewell::traces;
namespace ParamIDs = tidewell::ParamIDs;

// Fills the picture from the current histories, toggles and Target knob. Both the refresh tick and
// paint() call it, each with a picture of its own, so painting between ticks does not disturb the
// tick's comparison with what it last sent to the screen.
void TidewellAudioProcessorEditor::describeTraces (tidewell::TracePicture& picture) const
{
    picture.clear();

    const auto addTrace = [&] (const tidewell::TraceHistories::History& history, auto&& mapValue, juce::Colour colour,
                               float fillAlpha = 0.0f, float fillBaseY = 0.0f) {
        auto& trace = picture.add (colour, fillAlpha, fillBaseY);

        // The histories are rings that the tick overwrites slot by slot, so entry() finds the
        // value for position k instead of a direct index.
        for (int k = 0; k < traces::historyLength; ++k)
            trace.y[static_cast<size_t> (k)] = mapValue (histories.entry (history, k));
    };

    // The returned lambda holds its own copy of the scale, which is gone once linear() returns.
    const auto linear = [] (float scale) { return [scale] (float value) { return traces::linearY (value, scale); }; };

    // In the order they are painted: later traces lie over earlier ones.
    if (isShown (ParamIDs::showDeltaToggle))
        addTrace (histories.deltaHistory, traces::deltaY, traces::colours::delta, traces::deltaFillAlpha, traces::centreY);

    if (isShown (ParamIDs::showInputToggle))
        addTrace (histories.inputHistory, traces::levelY, traces::colours::input, traces::levelFillAlpha, traces::bottom);

    if (isShown (ParamIDs::showAppliedGainToggle))
        addTrace (histories.gainHistory, linear (traces::gainScale), traces::colours::gain);

    if (isShown (ParamIDs::showTargetToggle))
        addTrace (histories.detectorHistory, traces::levelY, traces::colours::detector);

    if (isShown (ParamIDs::showThresholdToggle))
    {
        const auto& targetKnob = knobs[static_cast<size_t> (tidewell::layout::indexOf (tidewell::layout::knobs, ParamIDs::level))];
        // Both guides share this scale, so they stay comparable. Turning the Target knob can move
        // them even when the histories have not changed.
        const auto scale = traces::guideScale (targetKnob.getValue());
        addTrace (histories.differenceHistory, linear (scale), traces::colours::difference);
        addTrace (histories.thresholdHistory, linear (scale), traces::colours::threshold);
    }

    if (isShown (ParamIDs::showOutputToggle))
        addTrace (histories.outputHistory, traces::levelY, traces::colours::output, traces::levelFillAlpha, traces::bottom);

    if (isShown (ParamIDs::transientToggle))
        addTrace (histories.transientHistory, linear (traces::transientScale), traces::colours::transient);
}

void TidewellAudioProcessorEditor::paint (juce::Graphics& g)
{
    {
        // The trace screen paints its own background.
        juce::Graphics::ScopedSaveState outsideTheScreen (g);
        // Must stay inside the saved state: the exclusion would otherwise also keep the traces
        // from being painted.
        g.excludeClipRegion (tidewell::layout::traceScreen.toRectangle());

        // A tick's repaint lies wholly within the screen, which leaves nothing here to draw.
        if (! g.isClipEmpty())
            background.draw (g);
    }

    describeTraces (paintedPicture);
    traceScreen.paint (g, background, paintedPicture);
}
