// The editor's refresh tick: the only link from the engine's display feed to the window.
#include "editor/TidewellAudioProcessorEditor.h"

namespace
{
// One banner per process: once any editor of any instance has shown it, no later one does.
bool updateBannerShown = false;
} // namespace

void TidewellAudioProcessorEditor::timerCallback()
{
    traceDisplay.tick();

    // A lamp or the banner repaints itself when it changes.
    constexpr auto relaxed = tidewell::DisplayFeed::relaxed;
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
