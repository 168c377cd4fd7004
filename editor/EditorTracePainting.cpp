// The editor's paint: the backplate, then the grid and the traces the display toggles select,
// clipped to the trace screen. Reads only the editor's own histories, toggles and Target knob.
#include "editor/TidewellAudioProcessorEditor.h"

#include <cmath>

namespace traces = tidewell::traces;
namespace ParamIDs = tidewell::ParamIDs;

namespace
{
const juce::PathStrokeType outerGlow { 9.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt };
const juce::PathStrokeType innerGlow { 4.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt };
const juce::PathStrokeType core { 1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };
} // namespace

template <typename MapValue>
void TidewellAudioProcessorEditor::buildLinePath (const tidewell::TraceHistories::History& history, MapValue&& mapValue)
{
    linePath.clear();
    linePath.startNewSubPath (traces::xForEntry (0), mapValue (histories.entry (history, 0)));

    for (int k = 1; k < traces::historyLength; ++k)
        linePath.lineTo (traces::xForEntry (k), mapValue (histories.entry (history, k)));
}

void TidewellAudioProcessorEditor::paint (juce::Graphics& g)
{
    background.draw (g);

    juce::Graphics::ScopedSaveState clipToScreen (g);
    g.reduceClipRegion (tidewell::layout::traceScreen.toRectangle());

    g.setColour (traces::colours::grid.withAlpha (0.07f));

    for (const auto fraction : traces::gridFractions)
    {
        const auto y = static_cast<int> (std::nearbyint (traces::bottom - traces::height * fraction));
        g.drawHorizontalLine (y, traces::left, traces::right);
    }

    if (isShown (ParamIDs::showDeltaToggle))
        drawDeltaFill (g);

    if (isShown (ParamIDs::showInputToggle))
        drawLevelTrace (g, histories.inputHistory, traces::colours::input);

    if (isShown (ParamIDs::showAppliedGainToggle))
        drawLinearTrace (g, histories.gainHistory, traces::colours::gain, traces::gainScale);

    if (isShown (ParamIDs::showTargetToggle))
    {
        buildLinePath (histories.detectorHistory, traces::levelY);
        strokeWithGlow (g, linePath, traces::colours::detector);
    }

    if (isShown (ParamIDs::showThresholdToggle))
    {
        const auto& targetKnob = knobs[static_cast<size_t> (tidewell::layout::indexOf (tidewell::layout::knobs, ParamIDs::level))];
        const auto scale = traces::guideScale (targetKnob.getValue());
        drawLinearTrace (g, histories.differenceHistory, traces::colours::difference, scale);
        drawLinearTrace (g, histories.thresholdHistory, traces::colours::threshold, scale);
    }

    if (isShown (ParamIDs::showOutputToggle))
        drawLevelTrace (g, histories.outputHistory, traces::colours::output);

    if (isShown (ParamIDs::transientToggle))
        drawLinearTrace (g, histories.transientHistory, traces::colours::transient, traces::transientScale);
}

void TidewellAudioProcessorEditor::drawDeltaFill (juce::Graphics& g)
{
    buildLinePath (histories.deltaHistory, traces::deltaY);

    fillPath.clear();
    fillPath.startNewSubPath (traces::left, traces::centreY);

    for (int k = 0; k < traces::historyLength; ++k)
        fillPath.lineTo (traces::xForEntry (k), traces::deltaY (histories.entry (histories.deltaHistory, k)));

    fillPath.lineTo (traces::right, traces::centreY);
    fillPath.closeSubPath();

    g.setColour (traces::colours::delta.withAlpha (0.28f));
    g.fillPath (fillPath);
    strokeWithGlow (g, linePath, traces::colours::delta);
}

void TidewellAudioProcessorEditor::drawLevelTrace (juce::Graphics& g, const tidewell::TraceHistories::History& history,
                                                   juce::Colour colour)
{
    buildLinePath (history, traces::levelY);

    fillPath.clear();
    fillPath.startNewSubPath (traces::left, traces::bottom);

    for (int k = 0; k < traces::historyLength; ++k)
        fillPath.lineTo (traces::xForEntry (k), traces::levelY (histories.entry (history, k)));

    fillPath.lineTo (traces::right, traces::bottom);
    fillPath.closeSubPath();

    g.setColour (colour.withMultipliedAlpha (0.2f));
    g.fillPath (fillPath);
    strokeWithGlow (g, linePath, colour);
}

void TidewellAudioProcessorEditor::drawLinearTrace (juce::Graphics& g, const tidewell::TraceHistories::History& history,
                                                    juce::Colour colour, float scale)
{
    buildLinePath (history, [scale] (float value) { return traces::linearY (value, scale); });
    strokeWithGlow (g, linePath, colour);
}

void TidewellAudioProcessorEditor::strokeWithGlow (juce::Graphics& g, const juce::Path& path, juce::Colour colour)
{
    // As Graphics::strokePath does, but outlining into a kept path rather than a fresh one on
    // every stroke; the outline is made just as finely for the device's pixel scale.
    const auto pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();

    const auto stroke = [&] (const juce::PathStrokeType& type, float alpha)
    {
        type.createStrokedPath (strokedPath, path, {}, pixelScale);
        g.setColour (colour.withAlpha (alpha));
        g.fillPath (strokedPath);
    };

    stroke (outerGlow, 0.08f);
    stroke (innerGlow, 0.18f);
    stroke (core, 0.92f);
}
