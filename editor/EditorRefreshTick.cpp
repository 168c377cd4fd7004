// The editor's refresh tick: the only link from the engine's display feed to the window.
#include "editor/TidewellAudioProcessorEditor.h"

namespace
{
// One banner per process: once any editor of any instance has shown it, no later one does.
bool updateBannerShown = false;

constexpr float deltaCentre = 0.25f; // equal input and output levels sit on the centre line
} // namespace

void TidewellAudioProcessorEditor::timerCallback()
{
    constexpr auto relaxed = tidewell::DisplayFeed::relaxed;
    const auto slot = static_cast<size_t> (histories.writeIndex);

    histories.inputHistory[slot] = displayFeed.inputRms.load();
    histories.outputHistory[slot] = displayFeed.outputRms.load();
    histories.detectorHistory[slot] = displayFeed.detectorRms.load();
    histories.gainHistory[slot] = displayFeed.appliedGain.load (relaxed);
    histories.transientHistory[slot] = displayFeed.transientFlux.load (relaxed) - displayFeed.transientThreshold.load (relaxed);

    // While the delta trace is hidden, (input - output) - 0.75 is stored: if the trace is
    // switched on, those entries lie at the bottom edge rather than showing an unseen past.
    const auto inputRms = displayFeed.inputRms.load();
    const auto outputRms = displayFeed.outputRms.load();

    if (isShown (tidewell::ParamIDs::showDeltaToggle))
        histories.deltaHistory[slot] = (outputRms - inputRms) + deltaCentre;
    else
        histories.deltaHistory[slot] = (inputRms - outputRms) - 0.75f;

    histories.differenceHistory[slot] = displayFeed.levelDifference[0].load (relaxed);
    histories.thresholdHistory[slot] = displayFeed.effectiveThreshold.load (relaxed);

    histories.writeIndex = (histories.writeIndex + 1) % tidewell::traces::historyLength;
    repaintChangedRowsOfTheScreen();

    // A lamp or the banner repaints itself when it changes.
    const auto attacking = displayFeed.attackActive[0].load (relaxed);
    attackLed.setVisible (attacking);
    releaseLed.setVisible (! attacking);
    transientLed.setVisible (! displayFeed.transientActive.load (relaxed));

    if (audioProcessor.updateAvailableFlag.load (relaxed) && ! updateBannerShown)
    {
        addAndMakeVisible (updateBanner);
        updateBannerShown = true;
    }
}

void TidewellAudioProcessorEditor::repaintChangedRowsOfTheScreen()
{
    // The screen changes only where the traces now lie or lay at the last repaint: the
    // band of rows between them, across the screen's width, or nothing at all.
    describeTraces (nextPicture);
    const auto screen = tidewell::layout::traceScreen.toRectangle();
    juce::Range<int> rows;

    if (! screenPictureKnown)
        rows = { screen.getY(), screen.getBottom() };
    else if (! (nextPicture == screenPicture))
    {
        const auto now = nextPicture.rowsCovered();
        const auto before = screenPicture.rowsCovered();
        rows = now.isEmpty() ? before : (before.isEmpty() ? now : now.getUnionWith (before));
    }

    lastTickRepaintArea = { screen.getX(), rows.getStart(), screen.getWidth(), rows.getLength() };

    if (! lastTickRepaintArea.isEmpty())
    {
        repaint (lastTickRepaintArea);
        std::swap (screenPicture, nextPicture);
        screenPictureKnown = true;
    }
}
