// A tick repaints only the rows of the trace screen whose pixels change. Painting just those
// bands, tick after tick, must leave exactly the picture that painting the whole window
// gives; and a tick that changes nothing asks for nothing.
#include "EditorTestSupport.h"

#include "editor/traces/TraceMapping.h"
#include "support/SyntheticDisplayFeed.h"

#include <limits>

namespace
{
namespace ParamIDs = tidewell::ParamIDs;
using namespace tidewell::test;

/** A window's picture kept between repaints, as a window peer keeps it, painted in parts. */
class KeptPicture
{
public:
    KeptPicture (juce::Component& componentToPaint, float scaleToUse)
        : component (componentToPaint), scale (scaleToUse),
          image (juce::Image::ARGB, juce::roundToInt (768 * scale), juce::roundToInt (768 * scale), true, juce::SoftwareImageType())
    {
        repaint (component.getLocalBounds());
    }

    void repaint (juce::Rectangle<int> area)
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        g.reduceClipRegion (area);
        component.paintEntireComponent (g, true);
    }

    juce::Component& component;
    const float scale;
    juce::Image image;
};

/** Pixels that differ within the trace screen (the lamps outside it repaint themselves). */
int differingPixelsOnTheScreen (const juce::Image& a, const juce::Image& b, float scale = 1.0f)
{
    const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData pb (b, juce::Image::BitmapData::readOnly);
    const auto screen = (tidewell::layout::traceScreen.toRectangle().toFloat() * scale).getSmallestIntegerContainer();
    int count = 0;

    for (int y = screen.getY(); y < screen.getBottom(); ++y)
        for (int x = screen.getX(); x < screen.getRight(); ++x)
            count += pa.getPixelColour (x, y) != pb.getPixelColour (x, y) ? 1 : 0;

    return count;
}

class TraceRepaintBands : public testing::Test
{
protected:
    void SetUp() override
    {
        useSettingsFile ({});
        editor = std::make_unique<TidewellAudioProcessorEditor> (*processor, feed);
        editor->stopTimer();
    }

    void show (std::initializer_list<const char*> toggles) { showTraces (*processor, toggles); }

    /** Ticks, repainting into the kept picture only what each tick asks for; returns how
        many ticks asked for anything. */
    int tickAndRepaintBands (KeptPicture& kept, int ticks, bool feedMoves)
    {
        int repainting = 0;

        for (int i = 0; i < ticks; ++i)
        {
            if (feedMoves)
                music.writeNextTick (feed);

            editor->timerCallback();
            const auto area = editor->getLastTickRepaintArea();

            if (! area.isEmpty())
            {
                EXPECT_TRUE (tidewell::layout::traceScreen.toRectangle().contains (area)) << area.toString();
                kept.repaint (area);
                ++repainting;
            }
        }

        return repainting;
    }

    std::unique_ptr<TidewellAudioProcessor> processor = makeOfflineProcessor();
    tidewell::DisplayFeed feed;
    SyntheticDisplayFeed music;
    std::unique_ptr<TidewellAudioProcessorEditor> editor;
};
} // namespace

TEST_F (TraceRepaintBands, PaintingOnlyTheBandsLeavesTheSamePixelsAsPaintingTheWholeWindow)
{
    for (const auto scale : { 1.0f, 2.0f, 1.25f })
    {
        show ({ ParamIDs::showDeltaToggle, ParamIDs::showAppliedGainToggle });
        KeptPicture kept (*editor, scale);

        // The defaults on the moving feed, then every trace, then some switched off and on
        // between ticks, as a user clicks the toggles.
        EXPECT_GT (tickAndRepaintBands (kept, 300, true), 250) << scale;
        show ({ ParamIDs::showInputToggle, ParamIDs::showOutputToggle, ParamIDs::showDeltaToggle, ParamIDs::showAppliedGainToggle,
                ParamIDs::showTargetToggle, ParamIDs::showThresholdToggle, ParamIDs::transientToggle });
        tickAndRepaintBands (kept, 40, true);
        show ({ ParamIDs::showTargetToggle, ParamIDs::transientToggle });
        tickAndRepaintBands (kept, 1, true);
        show ({ ParamIDs::showAppliedGainToggle });
        tickAndRepaintBands (kept, 20, true);

        EXPECT_EQ (differingPixelsOnTheScreen (kept.image, paintEditor (*editor, scale), scale), 0) << scale;
    }
}

TEST_F (TraceRepaintBands, ATickRepaintsOnlyTheRowsTheTracesCoverNowOrCoveredBefore)
{
    show ({ ParamIDs::showAppliedGainToggle });
    feed.appliedGain = 1.0f; // the centre line, y 393
    editor->timerCallback(); // the first tick repaints the whole screen

    for (int tick = 0; tick < 256; ++tick)
        editor->timerCallback();

    // A step from unity to a gain of 0.5 (y 489.5) enters at the right: the band runs from
    // the old line's glow to the new one's.
    feed.appliedGain = 0.5f;
    editor->timerCallback();
    const auto band = editor->getLastTickRepaintArea();
    EXPECT_EQ (band.getX(), 75);
    EXPECT_EQ (band.getWidth(), 618);
    EXPECT_LE (band.getY(), 393 - 5);
    EXPECT_GE (band.getY(), 393 - 8);
    EXPECT_GE (band.getBottom(), 490 + 5);
    EXPECT_LE (band.getBottom(), 490 + 8);
}

TEST_F (TraceRepaintBands, NothingIsRepaintedWhileThePictureStaysTheSame)
{
    feed.inputRms = 0.1f;
    feed.outputRms = 0.12f;
    feed.appliedGain = 1.2f;

    // Every trace off: the screen never changes, however the feed moves.
    show ({});
    editor->timerCallback();
    EXPECT_EQ (editor->getLastTickRepaintArea(), tidewell::layout::traceScreen.toRectangle()); // the first tick
    KeptPicture kept (*editor, 1.0f);
    EXPECT_EQ (tickAndRepaintBands (kept, 100, true), 0);

    // The host stopped: the feed holds its last values, so once they fill the histories
    // the traces are flat and ticks ask for nothing.
    show ({ ParamIDs::showDeltaToggle, ParamIDs::showAppliedGainToggle, ParamIDs::showInputToggle });
    EXPECT_EQ (tickAndRepaintBands (kept, 256, false), 256);
    EXPECT_EQ (tickAndRepaintBands (kept, 100, false), 0);
    EXPECT_EQ (differingPixelsOnTheScreen (kept.image, paintEditor (*editor)), 0);
}

TEST_F (TraceRepaintBands, NonFiniteAndHugeValuesDrawNothingOutsideTheScreen)
{
    show ({ ParamIDs::showInputToggle, ParamIDs::showOutputToggle, ParamIDs::showDeltaToggle, ParamIDs::showAppliedGainToggle,
            ParamIDs::showTargetToggle, ParamIDs::showThresholdToggle, ParamIDs::transientToggle });
    const auto plain = paintEditor (*editor); // every trace on, at zero
    const float hostile[] { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(), 1.0e30f, -1.0e30f, 0.0f, 1.0f };
    KeptPicture kept (*editor, 1.0f);

    for (int tick = 0; tick < 300; ++tick)
    {
        const auto value = hostile[static_cast<size_t> (tick) % std::size (hostile)];
        feed.inputRms = value;
        feed.outputRms = hostile[static_cast<size_t> (tick / 3) % std::size (hostile)];
        feed.detectorRms = value;
        feed.appliedGain = value;
        feed.effectiveThreshold = value;
        feed.levelDifference[0] = value;
        feed.transientFlux = value;
        tickAndRepaintBands (kept, 1, false);
    }

    const auto painted = paintEditor (*editor);
    auto outside = plain.createCopy();
    auto paintedOutside = painted.createCopy();

    for (auto* image : { &outside, &paintedOutside })
    {
        juce::Graphics g (*image);
        g.setColour (juce::Colours::black);
        g.fillRect (tidewell::layout::traceScreen.toRectangle());
    }

    // The window outside the screen is untouched (lamps aside, which follow their flags).
    for (const auto& lamp : { tidewell::layout::attackLed, tidewell::layout::releaseLed, tidewell::layout::transientLed })
    {
        for (auto* image : { &outside, &paintedOutside })
        {
            juce::Graphics g (*image);
            g.setColour (juce::Colours::black);
            g.fillRect (lamp.toRectangle());
        }
    }

    EXPECT_TRUE (sameImages (outside, paintedOutside));
    EXPECT_EQ (differingPixelsOnTheScreen (kept.image, painted), 0);
}
