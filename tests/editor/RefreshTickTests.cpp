/*
 * Calls the editor's timer callback by hand and checks what one refresh does with the values in a
 * display feed. The editor is built on the fixture's feed, and the tests change that feed between
 * ticks, then look at the trace histories, the lamps and the update banner. No messages are
 * dispatched here, so the editor's own timer adds no ticks and the write index can be predicted
 * exactly.
 */
#include "EditorTestSupport.h"

#include "plugin/ParameterIDs.h"

using namespace tidewell::test;
namespace ParamIDs = tidewell::ParamIDs;

namespace
{
class RefreshTick : public testing::Test
{
protected:
    void SetUp() override { useSettingsFile ({}); }

    std::unique_ptr<TidewellAudioProcessor> processor = makeOfflineProcessor();
    // Has to outlive the editors, which read it at each tick; as a fixture member it does, since
    // they are local to the tests.
    tidewell::DisplayFeed feed;
};
} // namespace

TEST_F (RefreshTick, ATickStoresEachFeedValueInTheSameSlotAndAdvancesWriteIndex)
{
    TidewellAudioProcessorEditor editor (*processor, feed);
    const auto& h = editor.getTraceHistories();

    // The values differ from one another, so a value stored in the wrong history shows up.
    feed.inputRms = 0.5f;
    feed.outputRms = 0.25f;
    feed.detectorRms = 0.125f;
    feed.appliedGain = 0.75f;
    feed.effectiveThreshold = 0.3f;
    feed.levelDifference[0] = 0.2f;
    feed.levelDifference[1] = 0.9f;
    feed.transientFlux = 2.5f;
    feed.transientThreshold = 1.0f;

    EXPECT_EQ (h.writeIndex, 0);
    editor.timerCallback();

    EXPECT_EQ (h.writeIndex, 1);
    EXPECT_EQ (h.inputHistory[0], 0.5f);
    EXPECT_EQ (h.outputHistory[0], 0.25f);
    EXPECT_EQ (h.detectorHistory[0], 0.125f);
    EXPECT_EQ (h.gainHistory[0], 0.75f);
    EXPECT_EQ (h.thresholdHistory[0], 0.3f);
    EXPECT_EQ (h.differenceHistory[0], 0.2f); // channel 0 only
    // The transient trace holds the flux less its threshold: 2.5 - 1.0 = 1.5.
    EXPECT_EQ (h.transientHistory[0], 1.5f);
    EXPECT_EQ (h.deltaHistory[0], 0.25f - 0.5f + 0.25f);
    EXPECT_EQ (h.inputHistory[1], 0.0f);

    // The newest entry is at the right edge, the untouched zeros before it.
    EXPECT_EQ (h.entry (h.inputHistory, 255), 0.5f);
    EXPECT_EQ (h.entry (h.inputHistory, 0), 0.0f);
}

TEST_F (RefreshTick, AfterAFullRingEveryEntryHoldsTheSteadyValueAndASpikeIsOverwritten)
{
    TidewellAudioProcessorEditor editor (*processor, feed);
    const auto& h = editor.getTraceHistories();

    feed.inputRms = 0.9f;
    editor.timerCallback(); // a one-tick spike
    feed.inputRms = 0.5f;

    // Starts at 1 because the spike was the first tick: 1 + 255 = 256 ticks fill the ring and
    // bring the write index back to 0.
    for (int tick = 1; tick < 256; ++tick)
        editor.timerCallback();

    EXPECT_EQ (h.writeIndex, 0);
    EXPECT_EQ (h.entry (h.inputHistory, 0), 0.9f); // about to scroll out on the left

    // Tick 257 writes slot 0 again and so replaces the spike.
    editor.timerCallback();

    EXPECT_EQ (h.writeIndex, 1);
    for (int k = 0; k < 256; ++k)
        EXPECT_EQ (h.entry (h.inputHistory, k), 0.5f) << k;
}

TEST_F (RefreshTick, DeltaIsOutputMinusInputAroundTheCentreOnlyWhileShown)
{
    TidewellAudioProcessorEditor editor (*processor, feed);
    const auto& h = editor.getTraceHistories();
    feed.inputRms = 0.3f;
    feed.outputRms = 0.3f;

    editor.timerCallback();
    // Equal input and output give the centre value, 0.25.
    EXPECT_EQ (h.deltaHistory[0], 0.25f);

    setParameter (*processor, ParamIDs::showDeltaToggle, 0.0f);
    feed.inputRms = 0.4f;
    editor.timerCallback();
    // With the trace hidden, the stored value is input minus output, less 0.75: 0.1 - 0.75 =
    // -0.65.
    EXPECT_FLOAT_EQ (h.deltaHistory[1], (0.4f - 0.3f) - 0.75f);
}

TEST_F (RefreshTick, LampsFollowTheAttackAndTransientFlags)
{
    struct Case
    {
        bool attackActive, transientActive;
        bool attackLit, releaseLit, transientLit;
    };

    // Attack and release lamps are opposites, and the transient lamp is lit while its flag is off.
    // One editor runs through all rows, so lamps must also change from their previous state.
    const Case cases[] = {
        { true, false, true, false, true },
        { false, false, false, true, true },
        { true, true, true, false, false },
        { false, true, false, true, false },
    };

    TidewellAudioProcessorEditor editor (*processor, feed);

    for (const auto& c : cases)
    {
        feed.attackActive[0] = c.attackActive;
        feed.attackActive[1] = ! c.attackActive; // channel 1 is not shown
        feed.transientActive = c.transientActive;
        editor.timerCallback();

        EXPECT_EQ (child (editor, "attackLed")->isVisible(), c.attackLit);
        EXPECT_EQ (child (editor, "releaseLed")->isVisible(), c.releaseLit);
        EXPECT_EQ (child (editor, "transientLed")->isVisible(), c.transientLit);
    }
}

// That the banner was shown is remembered beyond the life of an editor or a processor, so this
// test needs a process in which no banner has appeared yet.
TEST_F (RefreshTick, TheUpdateBannerShowsOnTheFirstTickOncePerProcess)
{
    {
        TidewellAudioProcessorEditor editor (*processor, feed);
        editor.timerCallback();
        EXPECT_EQ (child (editor, "updateBanner"), nullptr); // no newer release yet

        // Stands in for the result of the update check, which finds nothing at the closed port.
        processor->updateAvailableFlag = true;
        editor.timerCallback();

        auto* banner = child (editor, "updateBanner");
        ASSERT_NE (banner, nullptr);
        EXPECT_TRUE (banner->isVisible());
        EXPECT_EQ (frontMostChild (editor), banner);
        EXPECT_EQ (banner->getBounds(), juce::Rectangle<int> (0, 0, 768, 35));
        bool takesClicks = true, childrenTakeClicks = true;
        banner->getInterceptsMouseClicks (takesClicks, childrenTakeClicks);
        // The banner lies over the top of the editor, so it must let clicks through to the
        // controls beneath.
        EXPECT_FALSE (takesClicks);
    }

    // Another window, of this instance or another, does not show it again.
    auto otherProcessor = makeOfflineProcessor();
    // Both processors now report an update, so a missing banner can't be put down to an unset
    // flag.
    otherProcessor->updateAvailableFlag = true;

    for (auto* p : { processor.get(), otherProcessor.get() })
    {
        TidewellAudioProcessorEditor editor (*p, feed);
        editor.timerCallback();
        EXPECT_EQ (child (editor, "updateBanner"), nullptr);
    }
}
