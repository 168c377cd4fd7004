/*
 * Checks trace drawing at two levels: first the functions that turn values and history positions
 * into screen coordinates, then the pixels the editor paints. The screen runs from y 200 at the
 * top to 586 at the bottom, so a larger value has a smaller y. The pixel tests set toggles and
 * constant feed values, let timer ticks fill the histories, and then search the painted image for
 * colours. Their expected rows follow from the same mappings, so changing a mapping means updating
 * both sets of numbers.
 */
#include "EditorTestSupport.h"

#include "editor/traces/TraceMapping.h"
#include "plugin/ParameterIDs.h"

#include <cmath>
#include <limits>

using namespace tidewell::test;
namespace ParamIDs = tidewell::ParamIDs;
namespace traces = tidewell::traces;

TEST (TraceMapping, LevelsAreDecibelsFromMinusSixtyAtTheBottomToZeroAtTheTop)
{
    // The row is 586 - 386 * (dB + 60) / 60, held at both ends: 4.0 stays at the top, while 0.001
    // (exactly -60 dB), zero and negative levels sit at the bottom. For 0.1, -20 dB gives 328.67.
    const std::pair<float, float> cases[] = {
        { 1.0f, 200.0f },
        { 4.0f, 200.0f },
        { 0.001f, 586.0f },
        { 0.0001f, 586.0f },
        { 0.0f, 586.0f },
        { -0.5f, 586.0f },
        { 0.1f, 586.0f - 386.0f * 40.0f / 60.0f },
        { 0.5f, 586.0f - 386.0f * (60.0f - 6.0206f) / 60.0f },
    };

    for (const auto& [level, y] : cases)
        EXPECT_NEAR (traces::levelY (level), y, 0.01f) << level;
}

TEST (TraceMapping, DeltaPutsEqualLevelsOnTheCentreLine)
{
    // Here 0 to 0.5 spans the whole height and values outside it are clamped: 0.3 gives 586 - 386
    // * 0.3 / 0.5 = 354.4. NaN has to land on the bottom edge.
    const std::pair<float, float> cases[] = {
        { 0.25f, 393.0f },
        { 0.5f, 200.0f },
        { 0.0f, 586.0f },
        { 1.0f, 200.0f },
        { -0.5f, 586.0f },
        { 0.3f, 354.4f },
        { std::numeric_limits<float>::quiet_NaN(), 586.0f },
    };

    for (const auto& [delta, y] : cases)
        EXPECT_NEAR (traces::deltaY (delta), y, 0.01f) << delta;
}

TEST (TraceMapping, LinearScalesPutZeroAtTheBottomAndTheScaleAtTheTop)
{
    struct Case
    {
        float value, scale, y;
    };

    // The row is 586 - 386 * value / scale. A negative value is not clamped to the bottom edge,
    // unlike in the two mappings above: -1 on a scale of 2 gives 586 + 193 = 779.
    const Case cases[] = {
        { 1.0f, 2.0f, 393.0f },
        { 0.5f, 2.0f, 489.5f },
        { 2.0f, 2.0f, 200.0f },
        { 0.0f, 2.0f, 586.0f },
        { 1.0f, 1.0f, 200.0f },
        { 6.0f, 6.0f, 200.0f },
        { -1.0f, 2.0f, 779.0f }, // beyond the screen, clipped when drawn
    };

    for (const auto& c : cases)
        EXPECT_NEAR (traces::linearY (c.value, c.scale), c.y, 0.01f) << c.value << " / " << c.scale;

    // For infinity and NaN only a finite result is required, not a particular row.
    EXPECT_TRUE (std::isfinite (traces::linearY (std::numeric_limits<float>::infinity(), 2.0f)));
    EXPECT_TRUE (std::isfinite (traces::linearY (std::numeric_limits<float>::quiet_NaN(), 2.0f)));
}

TEST (TraceMapping, GuideScaleFollowsTheTargetKnobAboveTheMiddle)
{
    // The scale is 1 up to and including 0.5, then drops to about 0.75 and climbs linearly to 6.
    // At 0.75 that is 0.75 + 0.25 * 10.5 = 3.375; the pair 0.5 and 0.5001 pins the jump.
    const std::pair<double, float> cases[] = { { 0.0, 1.0f }, { 0.5, 1.0f }, { 0.5001, 0.75105f }, { 0.75, 3.375f }, { 1.0, 6.0f } };

    for (const auto& [target, scale] : cases)
        EXPECT_NEAR (traces::guideScale (target), scale, 1.0e-4f) << target;
}

TEST (TraceMapping, EntriesSpanTheScreenFromOldestAtTheLeftToNewestAtTheRight)
{
    EXPECT_FLOAT_EQ (traces::xForEntry (0), 75.0f);
    EXPECT_FLOAT_EQ (traces::xForEntry (255), 693.0f);
    // 256 entries leave 255 gaps, so one step is (693 - 75) / 255 = 2.4235.
    EXPECT_NEAR (traces::xForEntry (1) - traces::xForEntry (0), 2.4235f, 1.0e-3f);
}

namespace
{
class TracePixels : public testing::Test
{
protected:
    void SetUp() override
    {
        useSettingsFile ({});

        // Everything starts off, so a test sees only the traces it switches on itself.
        for (const auto* id : { ParamIDs::showInputToggle, ParamIDs::showOutputToggle, ParamIDs::showDeltaToggle,
                                ParamIDs::showAppliedGainToggle, ParamIDs::showTargetToggle,
                                ParamIDs::showThresholdToggle, ParamIDs::transientToggle })
            setParameter (*processor, id, 0.0f);
    }

    /** Fills every history with the feed's values, then paints the window. */
    juce::Image paintSteady (TidewellAudioProcessorEditor& editor)
    {
        // One tick for each of the 256 entries leaves no earlier value behind, so every trace is a
        // flat line that can be sampled in any column.
        for (int tick = 0; tick < 256; ++tick)
            editor.timerCallback();

        return paintEditor (editor);
    }

    /** The row in column x where the colour's trace is strongest inside the screen. */
    static int rowOfTrace (const juce::Image& image, int x, juce::Colour colour)
    {
        int bestRow = -1;
        float bestScore = 1.0e9f;

        for (int y = 200; y < 586; ++y)
        {
            const auto p = image.getPixelAt (x, y);
            // This is a distance from 0 to 3, where smaller is closer. Some row always wins, even
            // if the colour is nowhere in the column.
            const auto score = std::abs (p.getFloatRed() - colour.getFloatRed()) + std::abs (p.getFloatGreen() - colour.getFloatGreen())
                + std::abs (p.getFloatBlue() - colour.getFloatBlue());

            // The strict comparison keeps the uppermost row when several match equally well.
            if (score < bestScore)
            {
                bestScore = score;
                bestRow = y;
            }
        }

        return bestRow;
    }

    std::unique_ptr<TidewellAudioProcessor> processor = makeOfflineProcessor();
    tidewell::DisplayFeed feed;
};
} // namespace

TEST_F (TracePixels, WithEveryTraceOffTheScreenShowsOnlyTheGrid)
{
    TidewellAudioProcessorEditor editor (*processor, feed);
    // A clearly audible input makes the toggle, not an empty history, the reason no trace appears.
    feed.inputRms = 0.5f;
    const auto image = paintSteady (editor);

    // The grid is white at alpha 0.07 over the dark screen: a touch lighter on its rows only.
    const auto screen = image.getPixelAt (400, 300).getBrightness();
    // These are the rows of -48, -36, -24, -12 and -6 dB; for example, -48 dB gives 586 - 386 * 12
    // / 60 = 508.8.
    for (const int row : { 509, 432, 354, 277, 239 })
        EXPECT_GT (image.getPixelAt (400, row).getBrightness(), screen + 0.01f) << row;

    // Nothing else is drawn on the screen except its printed reference line.
    for (int y = 201; y < 586; ++y)
    {
        if (std::abs (y - 392) <= 2)
            continue;

        EXPECT_LT (image.getPixelAt (400, y).getBrightness(), 0.35f) << y;
    }
}

TEST_F (TracePixels, LevelAndGainTracesLieWhereTheirMappingsPutThem)
{
    struct Case
    {
        const char* toggle;
        float value;
        juce::Colour colour;
        int expectedRow;
    };

    // Gain uses a scale of 2, so 0.5 gives 586 - 386 * 0.25 = 489.5; the one-row tolerance absorbs
    // the rounding.
    const Case cases[] = {
        { ParamIDs::showInputToggle, 0.1f, traces::colours::input, 329 }, // -20 dBFS
        { ParamIDs::showInputToggle, 0.5f, traces::colours::input, 238 }, // -6 dBFS, just above the -6 dB grid line
        { ParamIDs::showOutputToggle, 0.01f, traces::colours::output, 457 }, // -40 dBFS
        { ParamIDs::showAppliedGainToggle, 1.0f, traces::colours::gain, 393 },
        { ParamIDs::showAppliedGainToggle, 0.5f, traces::colours::gain, 489 },
    };

    for (const auto& c : cases)
    {
        setParameter (*processor, c.toggle, 1.0f);
        // All three values are set alike, so the toggle alone decides which one is drawn.
        feed.inputRms = c.value;
        feed.outputRms = c.value;
        feed.appliedGain = c.value;
        TidewellAudioProcessorEditor editor (*processor, feed);
        const auto image = paintSteady (editor);

        // The columns lie near both ends and in the middle of the 75 to 693 span.
        for (const int x : { 100, 400, 680 })
            EXPECT_NEAR (rowOfTrace (image, x, c.colour), c.expectedRow, 1) << c.toggle << " " << c.value << " x " << x;

        // Left on, this trace would also be painted in the next case.
        setParameter (*processor, c.toggle, 0.0f);
    }
}

TEST_F (TracePixels, EqualLevelsDrawTheDeltaOnTheCentreLineWithNoFill)
{
    setParameter (*processor, ParamIDs::showDeltaToggle, 1.0f);
    // Equal levels give a delta of 0.25, which maps to row 393.
    feed.inputRms = 0.2f;
    feed.outputRms = 0.2f;
    TidewellAudioProcessorEditor editor (*processor, feed);
    const auto image = paintSteady (editor);

    EXPECT_NEAR (rowOfTrace (image, 400, traces::colours::delta), 393, 1);

    // Away from the glow the screen is as dark as with the trace off: no fill either side.
    for (const int y : { 300, 480 })
        EXPECT_LT (image.getPixelAt (400, y).getBrightness(), 0.25f) << y;
}

TEST_F (TracePixels, MoreOutputThanInputFillsTheUpperHalfInTheDeltaColour)
{
    setParameter (*processor, ParamIDs::showDeltaToggle, 1.0f);
    feed.inputRms = 0.1f;
    feed.outputRms = 0.35f; // delta 0.5: the top edge
    TidewellAudioProcessorEditor editor (*processor, feed);
    const auto image = paintSteady (editor);

    // Row 300 lies between the top edge and the centre line at 393, inside the fill; row 480 lies
    // below it and serves as the unfilled comparison.
    const auto inFill = image.getPixelAt (400, 300);
    const auto below = image.getPixelAt (400, 480);
    EXPECT_GT (inFill.getGreen(), below.getGreen() + 20);
    EXPECT_GT (inFill.getBlue(), below.getBlue() + 20);
}
