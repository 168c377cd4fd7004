// The editor's picture against plain reference paintings: every trace filled and stroked
// with the framework's own Graphics::strokePath, in the editor's order, over the editor's own
// backplate and grid; and the knobs and toggles painted afresh rather than from their kept
// pictures. The editor may draw in cheaper ways, but not a different picture.
#include "EditorTestSupport.h"

#include "editor/TraceMapping.h"
#include "tests/support/SyntheticDisplayFeed.h"

namespace
{
namespace ParamIDs = tidewell::ParamIDs;
namespace traces = tidewell::traces;
using namespace tidewell::test;

constexpr const char* traceToggles[] = { ParamIDs::showInputToggle, ParamIDs::showOutputToggle, ParamIDs::showDeltaToggle,
                                         ParamIDs::showAppliedGainToggle, ParamIDs::showTargetToggle,
                                         ParamIDs::showThresholdToggle, ParamIDs::transientToggle };

/** Paints the traces as the design describes them, one call per layer. */
class ReferenceTraces
{
public:
    ReferenceTraces (juce::Graphics& graphics, const tidewell::TraceHistories& traceHistories)
        : g (graphics), histories (traceHistories)
    {
    }

    template <typename MapValue>
    juce::Path line (const tidewell::TraceHistories::History& history, MapValue&& mapValue) const
    {
        juce::Path path;
        path.startNewSubPath (traces::xForEntry (0), mapValue (histories.entry (history, 0)));

        for (int k = 1; k < traces::historyLength; ++k)
            path.lineTo (traces::xForEntry (k), mapValue (histories.entry (history, k)));

        return path;
    }

    template <typename MapValue>
    void fillDownTo (const tidewell::TraceHistories::History& history, MapValue&& mapValue, float baseY, juce::Colour colour) const
    {
        juce::Path path;
        path.startNewSubPath (traces::left, baseY);

        for (int k = 0; k < traces::historyLength; ++k)
            path.lineTo (traces::xForEntry (k), mapValue (histories.entry (history, k)));

        path.lineTo (traces::right, baseY);
        path.closeSubPath();
        g.setColour (colour);
        g.fillPath (path);
    }

    void glow (const juce::Path& path, juce::Colour colour) const
    {
        g.setColour (colour.withAlpha (0.08f));
        g.strokePath (path, { 9.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt });
        g.setColour (colour.withAlpha (0.18f));
        g.strokePath (path, { 4.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt });
        g.setColour (colour.withAlpha (0.92f));
        g.strokePath (path, { 1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded });
    }

    void level (const tidewell::TraceHistories::History& history, juce::Colour colour) const
    {
        fillDownTo (history, traces::levelY, traces::bottom, colour.withMultipliedAlpha (0.2f));
        glow (line (history, traces::levelY), colour);
    }

    void linear (const tidewell::TraceHistories::History& history, juce::Colour colour, float scale) const
    {
        glow (line (history, [scale] (float value) { return traces::linearY (value, scale); }), colour);
    }

    void paintAll (float guideScale) const
    {
        fillDownTo (histories.deltaHistory, traces::deltaY, traces::centreY, traces::colours::delta.withAlpha (0.28f));
        glow (line (histories.deltaHistory, traces::deltaY), traces::colours::delta);
        level (histories.inputHistory, traces::colours::input);
        linear (histories.gainHistory, traces::colours::gain, traces::gainScale);
        glow (line (histories.detectorHistory, traces::levelY), traces::colours::detector);
        linear (histories.differenceHistory, traces::colours::difference, guideScale);
        linear (histories.thresholdHistory, traces::colours::threshold, guideScale);
        level (histories.outputHistory, traces::colours::output);
        linear (histories.transientHistory, traces::colours::transient, traces::transientScale);
    }

private:
    juce::Graphics& g;
    const tidewell::TraceHistories& histories;
};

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
} // namespace

TEST (TracePainting, MatchesTheReferencePaintingAtScalesOneAndTwo)
{
    useSettingsFile ({});
    auto processor = makeOfflineProcessor();

    for (const auto* id : traceToggles)
        setParameter (*processor, id, 1.0f);

    tidewell::DisplayFeed feed;
    SyntheticDisplayFeed music;
    TidewellAudioProcessorEditor editor (*processor, feed);
    editor.stopTimer();

    for (int tick = 0; tick < 300; ++tick)
    {
        music.writeNextTick (feed);
        editor.timerCallback();
    }

    const auto* targetKnob = child<juce::Slider> (editor, ParamIDs::level);
    ASSERT_NE (targetKnob, nullptr);
    const auto guideScale = traces::guideScale (targetKnob->getValue());
    const auto screen = tidewell::layout::traceScreen.toRectangle();

    for (const auto scale : { 1.0f, 2.0f })
    {
        for (const auto* id : traceToggles)
            setParameter (*processor, id, 1.0f);

        const auto painted = paintEditor (editor, scale);

        // The reference starts from the editor's own screen with every trace hidden.
        for (const auto* id : traceToggles)
            setParameter (*processor, id, 0.0f);

        auto reference = paintEditor (editor, scale);
        {
            juce::Graphics g (reference);
            g.addTransform (juce::AffineTransform::scale (scale));
            g.reduceClipRegion (screen);
            ReferenceTraces (g, editor.getTraceHistories()).paintAll (guideScale);
        }

        const auto area = (screen.toFloat() * scale).getSmallestIntegerContainer();
        const auto bare = paintEditor (editor, scale);

        // The traces are really there, so the comparison means something.
        EXPECT_GT (largestChannelDifference (painted.getClippedImage (area), bare.getClippedImage (area)), 100) << scale;

        // Identical but for the framework's own antialiasing, which a cheaper path may round
        // differently by a level or two at an edge.
        EXPECT_LE (largestChannelDifference (painted.getClippedImage (area), reference.getClippedImage (area)), 2) << scale;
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

    const auto setKept = [&editor] (bool kept)
    {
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
        ASSERT_EQ (setKept (true), 37);
        paintEditor (editor, scale); // the first paint makes the kept pictures
        const auto fromKept = paintEditor (editor, scale);

        setKept (false);
        const auto afresh = paintEditor (editor, scale);

        // Compositing a kept picture may round a translucent edge pixel by a level or two.
        EXPECT_LE (largestChannelDifference (fromKept, afresh), 2) << scale;
    }
}
