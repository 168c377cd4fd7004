// The editor's trace screen against a plain reference painting: every trace filled and
// stroked with the framework's own Graphics::strokePath, in the editor's order, over the
// editor's own backplate and grid. The editor draws the traces its own way, column by column,
// so edge pixels are rounded differently and the wide glows' mitred spikes at sharp peaks are
// rounded off; the picture must still be the same to the eye. Two measures hold it so, both
// in editor pixels whatever the scale:
//  - colour: the mean of every channel over each 8 x 8 tile of the screen is within
//    tileMeanTolerance levels of the reference's (antialiasing moves light within a tile, a
//    wrong alpha, colour or a missing glow changes how much there is);
//  - position: in each column, the centre of what a trace adds to the bare screen lies
//    within centroidTolerance pixels of the reference's, for the median column (a spike's
//    rounded mitre moves a few columns' centres; a shifted line moves them all).
// The mutation table shows both are tight enough to catch a line one pixel off, a missing
// glow, a wrong alpha and a wrong colour.
#include "EditorTestSupport.h"

#include "editor/traces/TraceMapping.h"
#include "support/SyntheticDisplayFeed.h"

#include <functional>

namespace
{
namespace ParamIDs = tidewell::ParamIDs;
namespace traces = tidewell::traces;
using namespace tidewell::test;

constexpr float tileMeanTolerance = 4.0f; // levels of 255; the traces measure up to 3.5, the mutations from 5.0
constexpr float centroidTolerance = 0.3f; // editor pixels; the traces measure up to 0.2, a shift from 0.5
constexpr int tileSide = 8; // editor pixels

/** How the reference draws: the design's look, or a mutation of it. */
struct Look
{
    struct Layer
    {
        float width, alpha;
        bool drawn = true;
    };

    Layer layers[3] { { 9.0f, 0.08f }, { 4.5f, 0.18f }, { 1.5f, 0.92f } };
    juce::PathStrokeType::JointStyle glowJoints = juce::PathStrokeType::curved;
    float levelFillAlpha = 0.2f;
    float deltaFillAlpha = 0.28f;
    float shiftY = 0.0f; // editor pixels, down
    std::function<juce::Colour (juce::Colour)> recolour = [] (juce::Colour c) { return c; };
};

/** Paints the traces as the design describes them, one framework call per layer. */
class ReferenceTraces
{
public:
    ReferenceTraces (juce::Graphics& graphics, const tidewell::TraceHistories& traceHistories, const Look& lookToUse)
        : g (graphics), histories (traceHistories), look (lookToUse)
    {
    }

    template <typename MapValue>
    juce::Path line (const tidewell::TraceHistories::History& history, MapValue&& mapValue) const
    {
        juce::Path path;
        path.startNewSubPath (traces::xForEntry (0), mapValue (histories.entry (history, 0)) + look.shiftY);

        for (int k = 1; k < traces::historyLength; ++k)
            path.lineTo (traces::xForEntry (k), mapValue (histories.entry (history, k)) + look.shiftY);

        return path;
    }

    template <typename MapValue>
    void fillDownTo (const tidewell::TraceHistories::History& history, MapValue&& mapValue, float baseY, juce::Colour colour) const
    {
        juce::Path path;
        path.startNewSubPath (traces::left, baseY);

        for (int k = 0; k < traces::historyLength; ++k)
            path.lineTo (traces::xForEntry (k), mapValue (histories.entry (history, k)) + look.shiftY);

        path.lineTo (traces::right, baseY);
        path.closeSubPath();
        g.setColour (look.recolour (colour));
        g.fillPath (path);
    }

    void glow (const juce::Path& path, juce::Colour colour) const
    {
        const juce::PathStrokeType strokes[] { { look.layers[0].width, look.glowJoints, juce::PathStrokeType::butt },
                                               { look.layers[1].width, look.glowJoints, juce::PathStrokeType::butt },
                                               { look.layers[2].width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded } };

        for (size_t i = 0; i < 3; ++i)
        {
            if (! look.layers[i].drawn)
                continue;

            g.setColour (look.recolour (colour).withAlpha (look.layers[i].alpha));
            g.strokePath (path, strokes[i]);
        }
    }

    void level (const tidewell::TraceHistories::History& history, juce::Colour colour) const
    {
        fillDownTo (history, traces::levelY, traces::bottom, colour.withMultipliedAlpha (look.levelFillAlpha));
        glow (line (history, traces::levelY), colour);
    }

    void linear (const tidewell::TraceHistories::History& history, juce::Colour colour, float scale) const
    {
        glow (line (history, [scale] (float value) { return traces::linearY (value, scale); }), colour);
    }

    /** The trace a toggle shows, as the editor's paint order has it. */
    void paint (const char* toggle, float guideScale) const
    {
        const juce::String id (toggle);

        if (id == ParamIDs::showDeltaToggle)
        {
            fillDownTo (histories.deltaHistory, traces::deltaY, traces::centreY, traces::colours::delta.withAlpha (look.deltaFillAlpha));
            glow (line (histories.deltaHistory, traces::deltaY), traces::colours::delta);
        }
        else if (id == ParamIDs::showInputToggle)
            level (histories.inputHistory, traces::colours::input);
        else if (id == ParamIDs::showAppliedGainToggle)
            linear (histories.gainHistory, traces::colours::gain, traces::gainScale);
        else if (id == ParamIDs::showTargetToggle)
            glow (line (histories.detectorHistory, traces::levelY), traces::colours::detector);
        else if (id == ParamIDs::showThresholdToggle)
        {
            linear (histories.differenceHistory, traces::colours::difference, guideScale);
            linear (histories.thresholdHistory, traces::colours::threshold, guideScale);
        }
        else if (id == ParamIDs::showOutputToggle)
            level (histories.outputHistory, traces::colours::output);
        else if (id == ParamIDs::transientToggle)
            linear (histories.transientHistory, traces::colours::transient, traces::transientScale);
    }

private:
    juce::Graphics& g;
    const tidewell::TraceHistories& histories;
    const Look& look;
};

struct Difference
{
    float tileMean = 0.0f; // the largest, levels
    float centroid = 0.0f; // the median column's, editor pixels
};

/** The two measures of the header, over the screen of pictures painted at the given scale. */
Difference compare (const juce::Image& painted, const juce::Image& reference, const juce::Image& bare, float scale)
{
    const auto screen = (tidewell::layout::traceScreen.toRectangle().toFloat() * scale).getSmallestIntegerContainer();
    const juce::Image::BitmapData p (painted, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData r (reference, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData b (bare, juce::Image::BitmapData::readOnly);
    const auto tile = juce::roundToInt (tileSide * scale);
    Difference difference;

    for (int ty = screen.getY(); ty + tile <= screen.getBottom(); ty += tile)
    {
        for (int tx = screen.getX(); tx + tile <= screen.getRight(); tx += tile)
        {
            float sums[3] {};

            for (int y = ty; y < ty + tile; ++y)
            {
                for (int x = tx; x < tx + tile; ++x)
                {
                    const auto a = p.getPixelColour (x, y);
                    const auto c = r.getPixelColour (x, y);
                    sums[0] += static_cast<float> (a.getRed() - c.getRed());
                    sums[1] += static_cast<float> (a.getGreen() - c.getGreen());
                    sums[2] += static_cast<float> (a.getBlue() - c.getBlue());
                }
            }

            for (const auto sum : sums)
                difference.tileMean = std::max (difference.tileMean, std::abs (sum) / static_cast<float> (tile * tile));
        }
    }

    std::vector<float> centroidDifferences;

    for (int x = screen.getX(); x < screen.getRight(); ++x)
    {
        const auto centreOfInk = [&] (const juce::Image::BitmapData& picture) {
            double weight = 0.0, moment = 0.0;

            for (int y = screen.getY(); y < screen.getBottom(); ++y)
            {
                const auto a = picture.getPixelColour (x, y);
                const auto c = b.getPixelColour (x, y);
                const auto ink = std::abs (a.getRed() - c.getRed()) + std::abs (a.getGreen() - c.getGreen()) + std::abs (a.getBlue() - c.getBlue());
                weight += ink;
                moment += ink * (y + 0.5);
            }

            return weight > 0.0 ? moment / weight : -1.0;
        };

        const auto mine = centreOfInk (p);
        const auto theirs = centreOfInk (r);

        if (mine >= 0.0 && theirs >= 0.0)
            centroidDifferences.push_back (static_cast<float> (std::abs (mine - theirs) / static_cast<double> (scale)));
    }

    if (! centroidDifferences.empty())
    {
        std::nth_element (centroidDifferences.begin(), centroidDifferences.begin() + static_cast<std::ptrdiff_t> (centroidDifferences.size() / 2),
                          centroidDifferences.end());
        difference.centroid = centroidDifferences[centroidDifferences.size() / 2];
    }

    return difference;
}

int largestChannelDifference (const juce::Image& a, const juce::Image& b)
{
    const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData pb (b, juce::Image::BitmapData::readOnly);
    int largest = 0;

    for (int y = 0; y < pa.height; ++y)
    {
        for (int x = 0; x < pa.width; ++x)
        {
            const auto p = pa.getPixelColour (x, y);
            const auto q = pb.getPixelColour (x, y);
            largest = std::max ({ largest, std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                  std::abs (p.getBlue() - q.getBlue()), std::abs (p.getAlpha() - q.getAlpha()) });
        }
    }

    return largest;
}

/** With TIDEWELL_TRACE_PICTURES set to a folder, writes the two pictures side by side. */
void writeSideBySide (const juce::Image& painted, const juce::Image& reference, const juce::String& name)
{
    const auto* folder = std::getenv ("TIDEWELL_TRACE_PICTURES");

    if (folder == nullptr)
        return;

    juce::Image both (juce::Image::ARGB, painted.getWidth() * 2, painted.getHeight(), true);
    {
        juce::Graphics g (both);
        g.drawImageAt (painted, 0, 0);
        g.drawImageAt (reference, painted.getWidth(), 0);
    }
    juce::FileOutputStream stream (juce::File (folder).getChildFile (name + ".png"));
    stream.setPosition (0);
    stream.truncate();
    juce::PNGImageFormat().writeImageToStream (both, stream);
}

bool withinTolerance (const Difference& d)
{
    return d.tileMean <= tileMeanTolerance && d.centroid <= centroidTolerance;
}

/** An editor whose histories hold 300 ticks of the moving synthetic feed. */
class TraceScreenPictures : public testing::Test
{
protected:
    void SetUp() override
    {
        useSettingsFile ({});
        editor = std::make_unique<TidewellAudioProcessorEditor> (*processor, feed);
        editor->stopTimer();

        for (int tick = 0; tick < 300; ++tick)
        {
            music.writeNextTick (feed);
            editor->timerCallback();
        }

        const auto* targetKnob = child<juce::Slider> (*editor, ParamIDs::level);
        ASSERT_NE (targetKnob, nullptr);
        guideScale = traces::guideScale (targetKnob->getValue());
    }

    void show (std::initializer_list<const char*> toggles) { showTraces (*processor, toggles); }

    juce::Image bare (float scale)
    {
        show ({});
        return paintEditor (*editor, scale);
    }

    juce::Image painted (std::initializer_list<const char*> toggles, float scale)
    {
        show (toggles);
        return paintEditor (*editor, scale);
    }

    /** The bare screen with the reference's traces over it. */
    juce::Image reference (std::initializer_list<const char*> toggles, float scale, const Look& look = {})
    {
        auto image = bare (scale);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        g.reduceClipRegion (tidewell::layout::traceScreen.toRectangle());
        const ReferenceTraces referenceTraces (g, editor->getTraceHistories(), look);

        for (const auto* id : toggles)
            referenceTraces.paint (id, guideScale);

        return image;
    }

    std::unique_ptr<TidewellAudioProcessor> processor = makeOfflineProcessor();
    tidewell::DisplayFeed feed;
    SyntheticDisplayFeed music;
    std::unique_ptr<TidewellAudioProcessorEditor> editor;
    float guideScale = 1.0f;
};
} // namespace

TEST_F (TraceScreenPictures, EveryTraceAloneAndAllTogetherMatchTheReferenceAtScalesOneAndTwo)
{
    for (const auto scale : { 1.0f, 2.0f })
    {
        const auto bareScreen = bare (scale);

        for (const auto* id : traceToggles)
        {
            const auto mine = painted ({ id }, scale);
            const auto theirs = reference ({ id }, scale);
            writeSideBySide (mine, theirs, juce::String (id) + "-" + juce::String (scale));
            const auto d = compare (mine, theirs, bareScreen, scale);
            EXPECT_TRUE (withinTolerance (d)) << id << " at scale " << scale << ": tile mean " << d.tileMean << ", centroid " << d.centroid;
        }

        const std::initializer_list<const char*> all { ParamIDs::showDeltaToggle, ParamIDs::showInputToggle, ParamIDs::showAppliedGainToggle,
                                                       ParamIDs::showTargetToggle, ParamIDs::showThresholdToggle, ParamIDs::showOutputToggle,
                                                       ParamIDs::transientToggle };
        const auto allPainted = painted (all, scale);
        const auto allReference = reference (all, scale);
        writeSideBySide (allPainted, allReference, "all-" + juce::String (scale));
        const auto d = compare (allPainted, allReference, bareScreen, scale);
        EXPECT_TRUE (withinTolerance (d)) << "all at scale " << scale << ": tile mean " << d.tileMean << ", centroid " << d.centroid;

        // The traces are really there, so the comparison means something.
        EXPECT_GT (compare (allPainted, bareScreen, bareScreen, scale).tileMean, 20.0f) << scale;
    }
}

TEST_F (TraceScreenPictures, TheTolerancesCatchAShiftedLineAMissingGlowAWrongAlphaOrColour)
{
    struct Mutation
    {
        const char* name;
        const char* toggle; // the trace it is shown on
        std::function<void (Look&)> mutate;
    };

    const Mutation mutations[] {
        { "gain line one pixel down", ParamIDs::showAppliedGainToggle, [] (Look& l) { l.shiftY = 1.0f; } },
        { "detector line one pixel up", ParamIDs::showTargetToggle, [] (Look& l) { l.shiftY = -1.0f; } },
        { "input line and fill one pixel down", ParamIDs::showInputToggle, [] (Look& l) { l.shiftY = 1.0f; } },
        { "gain without its outer glow", ParamIDs::showAppliedGainToggle, [] (Look& l) { l.layers[0].drawn = false; } },
        { "gain without its inner glow", ParamIDs::showAppliedGainToggle, [] (Look& l) { l.layers[1].drawn = false; } },
        { "gain with its outer glow at 0.12", ParamIDs::showAppliedGainToggle, [] (Look& l) { l.layers[0].alpha = 0.12f; } },
        { "gain with its core at 0.75", ParamIDs::showAppliedGainToggle, [] (Look& l) { l.layers[2].alpha = 0.75f; } },
        { "output fill at 0.25", ParamIDs::showOutputToggle, [] (Look& l) { l.levelFillAlpha = 0.25f; } },
        { "delta fill at 0.22", ParamIDs::showDeltaToggle, [] (Look& l) { l.deltaFillAlpha = 0.22f; } },
        { "gain in the threshold's grey", ParamIDs::showAppliedGainToggle, [] (Look& l) { l.recolour = [] (juce::Colour c) { return c == traces::colours::gain ? traces::colours::threshold : c; }; } },
        { "detector a little greener", ParamIDs::showTargetToggle, [] (Look& l) { l.recolour = [] (juce::Colour c) { return juce::Colour (c.getRed(), static_cast<juce::uint8> (c.getGreen() - 40), c.getBlue(), c.getAlpha()); }; } },
    };

    for (const auto scale : { 1.0f, 2.0f })
    {
        const auto bareScreen = bare (scale);

        for (const auto& mutation : mutations)
        {
            Look look;
            mutation.mutate (look);
            const auto d = compare (painted ({ mutation.toggle }, scale), reference ({ mutation.toggle }, scale, look), bareScreen, scale);
            EXPECT_FALSE (withinTolerance (d)) << mutation.name << " at scale " << scale << ": tile mean " << d.tileMean << ", centroid " << d.centroid;
            std::printf ("  %-40s scale %.0f: tile mean %5.2f levels, centroid %5.2f px\n", mutation.name, static_cast<double> (scale),
                         static_cast<double> (d.tileMean), static_cast<double> (d.centroid));
        }
    }
}

TEST (ControlPainting, KeptPicturesOfKnobsAndTogglesMatchPaintingThemAfreshAtScalesOneAndTwo)
{
    useSettingsFile ({});
    auto processor = makeOfflineProcessor();
    tidewell::DisplayFeed feed;
    TidewellAudioProcessorEditor editor (*processor, feed);
    editor.stopTimer();

    // Knobs spread over their travel and every other toggle on, so pointers at many angles
    // and both toggle pictures are compared.
    int row = 0;
    for (auto* c : editor.getChildren())
    {
        if (auto* knob = dynamic_cast<juce::Slider*> (c))
            knob->setValue (knob->proportionOfLengthToValue (static_cast<double> (row % 11) / 10.0));
        else if (auto* toggle = dynamic_cast<juce::ToggleButton*> (c))
            toggle->setToggleState (row % 2 == 0, juce::dontSendNotification);
        ++row;
    }

    const auto setKept = [&editor] (bool kept) {
        int controls = 0;
        for (auto* c : editor.getChildren())
        {
            if (dynamic_cast<juce::Slider*> (c) != nullptr || dynamic_cast<juce::ToggleButton*> (c) != nullptr)
            {
                c->setBufferedToImage (kept);
                ++controls;
            }
        }
        return controls;
    };

    for (const auto scale : { 1.0f, 2.0f })
    {
        ASSERT_EQ (setKept (true), editorControlCount);
        paintEditor (editor, scale); // the first paint makes the kept pictures
        const auto fromKept = paintEditor (editor, scale);

        setKept (false);
        const auto afresh = paintEditor (editor, scale);

        // Compositing a kept picture may round a translucent edge pixel by a level or two.
        EXPECT_LE (largestChannelDifference (fromKept, afresh), 2) << scale;
    }
}
