/*
 * Builds the plug-in's editor around an offline processor, with no window on the desktop, and
 * checks its child bounds, stacking order, settings panel, tooltips, refresh timer and effect on
 * parameter values. A hand-written table of component IDs and rectangles is the reference for the
 * bounds, and it also picks which children the stacking and tooltip tests look at. Each test gets
 * its own processor and a cleared settings file from the fixture, then creates its editors as
 * locals, so they are gone before the processor they refer to. Clicks arrive as posted messages,
 * so a test has to dispatch them before it looks at the result.
 */
#include "EditorTestSupport.h"

#include "plugin/ParameterIDs.h"

#include <algorithm>
#include <vector>

using namespace tidewell::test;
namespace ParamIDs = tidewell::ParamIDs;

namespace
{
// One row of the layout table: how to find a direct child of the editor and where it must be.
struct ExpectedBounds
{
    // For a parameter's control this is the parameter ID itself, which lets the same lookup serve
    // the table and the parameter list.
    const char* componentID;
    // Given as x, y, width, height in the editor's own coordinates, at its unscaled size of 768 by
    // 768.
    juce::Rectangle<int> bounds;
};

// The window's layout as designed, written out independently of the editor's own table.
const ExpectedBounds expectedLayout[] = {
    { ParamIDs::input, { 23, 125, 43, 43 } },
    { ParamIDs::stereoLink, { 79, 125, 43, 43 } },
    { ParamIDs::minGain, { 135, 104, 90, 90 } },
    { ParamIDs::maxGain, { 240, 104, 90, 90 } },
    { ParamIDs::scale, { 452, 104, 90, 90 } },
    { ParamIDs::mix, { 550, 104, 90, 90 } },
    { ParamIDs::output, { 657, 104, 90, 90 } },
    { ParamIDs::lowPass, { 15, 467, 43, 43 } },
    { ParamIDs::highPass, { 15, 525, 43, 43 } },
    { ParamIDs::level, { 135, 602, 90, 90 } },
    { ParamIDs::threshold, { 240, 602, 90, 90 } },
    { ParamIDs::attack, { 344, 602, 90, 90 } },
    { ParamIDs::release, { 450, 602, 90, 90 } },
    { ParamIDs::depump, { 555, 602, 90, 90 } },
    { ParamIDs::softKnee, { 318, 676, 43, 43 } },
    { ParamIDs::envelopeLag, { 421, 676, 43, 43 } },
    { ParamIDs::dePumpRelease, { 627, 676, 43, 43 } },
    { ParamIDs::transEmph, { 22, 726, 43, 43 } },
    { ParamIDs::transThresh, { 125, 726, 43, 43 } },
    { ParamIDs::threshRes, { 264, 726, 43, 43 } },
    { ParamIDs::swellStartPoint, { 490, 726, 43, 43 } },
    { ParamIDs::swellStrength, { 542, 726, 43, 43 } },
    { ParamIDs::bypassToggle, { 696, 16, 71, 71 } },
    { ParamIDs::nullToggle, { 696, 645, 71, 71 } },
    { ParamIDs::fractionRadio, { 20, 221, 35, 35 } },
    { ParamIDs::constantRadio, { 20, 272, 35, 35 } },
    { ParamIDs::dualRadio, { 20, 324, 35, 35 } },
    { ParamIDs::quadraticRadio, { 20, 377, 35, 35 } },
    { ParamIDs::auditionDetectionToggle, { 20, 583, 35, 35 } },
    { ParamIDs::useBpmToggle, { 217, 728, 35, 35 } },
    { ParamIDs::showInputToggle, { 714, 221, 35, 35 } },
    { ParamIDs::showOutputToggle, { 714, 272, 35, 35 } },
    { ParamIDs::showDeltaToggle, { 714, 325, 35, 35 } },
    { ParamIDs::showAppliedGainToggle, { 714, 377, 35, 35 } },
    { ParamIDs::showTargetToggle, { 714, 429, 35, 35 } },
    { ParamIDs::showThresholdToggle, { 714, 480, 35, 35 } },
    { ParamIDs::transientToggle, { 714, 531, 35, 35 } },
    { "attackLed", { 420, 587, 43, 43 } },
    { "releaseLed", { 524, 587, 43, 43 } },
    { "transientLed", { 73, 722, 43, 43 } },
    { "versionLabel", { 350, 750, 150, 18 } },
    { "settingsButton", { 736, 716, 26, 26 } },
    { "settingsPanel", { 504, 492, 260, 250 } },
    { "traceDisplay", { 75, 200, 618, 386 } },
};

constexpr int lampCount = 3; // attack, release, transient
constexpr int otherChildCount = 5; // the trace display, the version label, the gear, its panel and the tooltip window

/** Whether the layout above places this child: a control added later is not in it. */
bool isInExpectedLayout (const juce::String& componentID)
{
    // The String on the left makes this a comparison of text, not of literal addresses.
    return std::any_of (std::begin (expectedLayout), std::end (expectedLayout), [&] (const auto& e) { return componentID == e.componentID; });
}

/** The IDs of children [first, first + count) that the layout above places, in stacking order;
    every child in the range must be of the given type. */
template <typename ControlType>
std::vector<juce::String> stackedControls (const juce::Component& editor, int first, int count)
{
    // Controls missing from the layout are left out, so the last entry is the last known control,
    // not necessarily the last child of the range.
    std::vector<juce::String> ids;

    for (int i = first; i < first + count; ++i)
    {
        auto* c = editor.getChildComponent (i);
        // A failed expectation does not leave the function, and a range that runs past the last
        // child yields null, hence the null checks here and below.
        EXPECT_NE (dynamic_cast<ControlType*> (c), nullptr) << "child " << i << ": " << (c != nullptr ? c->getComponentID() : "none");

        if (c != nullptr && isInExpectedLayout (c->getComponentID()))
            ids.push_back (c->getComponentID());
    }

    return ids;
}

class EditorFrame : public testing::Test
{
protected:
    // The settings object is shared by the whole process, so values stored by an earlier test
    // would otherwise reach this one.
    void SetUp() override { useSettingsFile ({}); }

    // A member initialiser runs with the fixture's constructor, so the processor already exists
    // when SetUp clears the settings.
    std::unique_ptr<TidewellAudioProcessor> processor = makeOfflineProcessor();
};
} // namespace

TEST_F (EditorFrame, EveryChildIsAtItsBoundsAfterConstruction)
{
    TidewellAudioProcessorEditor editor (*processor);

    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 768, 768));
    EXPECT_FALSE (editor.isResizable());

    for (const auto& expected : expectedLayout)
    {
        const auto* component = child (editor, expected.componentID);
        // Stops the test at a missing child, because the next line dereferences it.
        ASSERT_NE (component, nullptr) << expected.componentID;
        EXPECT_EQ (component->getBounds(), expected.bounds) << expected.componentID;
    }

    // A control for each parameter the reference table gives one, the lamps and the other
    // children; the banner comes later.
    for (const auto& parameter : referenceParameters)
        EXPECT_EQ (child (editor, parameter.id) != nullptr, parameter.control == EditorControl::shown) << parameter.id;

    // The total catches what the lookups by ID cannot: a child with no ID, or one added without
    // being counted here.
    EXPECT_EQ (editor.getNumChildComponents(), editorControlCount + lampCount + otherChildCount);
}

TEST_F (EditorFrame, ChildrenAreStackedTracesGearPanelKnobsLampsTogglesLabel)
{
    TidewellAudioProcessorEditor editor (*processor);
    const auto& children = editor.getChildren();

    // Knobs start at 3, behind the trace display, gear and panel; each later group starts where
    // the one before it ends.
    constexpr int firstKnob = 3, firstLamp = firstKnob + editorKnobCount, firstToggle = firstLamp + lampCount;
    constexpr int label = firstToggle + editorToggleCount;
    // Guarantees that every index used below exists, since the children are dereferenced without a
    // null check.
    ASSERT_GT (editor.getNumChildComponents(), label);

    EXPECT_EQ (children[0]->getComponentID(), "traceDisplay"); // under the settings panel, which overlaps it
    EXPECT_EQ (children[1]->getComponentID(), "settingsButton");
    EXPECT_EQ (children[2]->getComponentID(), "settingsPanel");
    EXPECT_FALSE (children[2]->isVisible());
    EXPECT_EQ (children[firstKnob]->getComponentID(), ParamIDs::input);
    const auto knobs = stackedControls<juce::Slider> (editor, firstKnob, editorKnobCount);
    // Calling back() on an empty vector is undefined, so an empty result ends the test here.
    ASSERT_FALSE (knobs.empty());
    EXPECT_EQ (knobs.back(), ParamIDs::threshRes);
    EXPECT_EQ (children[firstLamp]->getComponentID(), "attackLed");
    EXPECT_EQ (children[firstLamp + 1]->getComponentID(), "releaseLed");
    EXPECT_EQ (children[firstLamp + 2]->getComponentID(), "transientLed");
    EXPECT_EQ (children[firstToggle]->getComponentID(), ParamIDs::nullToggle);
    const auto toggles = stackedControls<juce::ToggleButton> (editor, firstToggle, editorToggleCount);
    ASSERT_FALSE (toggles.empty());
    EXPECT_EQ (toggles.back(), ParamIDs::useBpmToggle);
    EXPECT_EQ (children[label]->getComponentID(), "versionLabel");
    EXPECT_EQ (child<juce::Label> (editor, "versionLabel")->getText(), "1.1.4");
}

TEST_F (EditorFrame, GearShowsThePanelInFrontAndThePanelsCloseButtonHidesIt)
{
    TidewellAudioProcessorEditor editor (*processor);
    auto* gear = child<juce::Button> (editor, "settingsButton");
    auto* panel = child (editor, "settingsPanel");

    // triggerClick only posts the click; the panel's state changes when the message is dispatched.
    gear->triggerClick();
    dispatchPendingMessages();

    EXPECT_TRUE (panel->isVisible());
    EXPECT_EQ (frontMostChild (editor), panel);
    // The panel spans 504 to 764 across and 492 to 742 down, the gear 736 to 762 and 716 to 742.
    // The open panel therefore covers the gear, and closing goes through the panel's own button.
    EXPECT_TRUE (panel->getBounds().contains (gear->getBounds()));

    buttonWithText (*panel, "x")->triggerClick();
    dispatchPendingMessages();

    EXPECT_FALSE (panel->isVisible());
}

TEST_F (EditorFrame, ControlsCarryTheirTooltipsExceptTheDePumpAmount)
{
    TidewellAudioProcessorEditor editor (*processor);

    for (const auto& expected : expectedLayout)
    {
        const auto id = juce::String (expected.componentID);
        auto* tooltipClient = dynamic_cast<juce::TooltipClient*> (child (editor, id));

        // The cast is null for a child that takes no tooltips; the label and the panel are exempt
        // by ID.
        if (tooltipClient == nullptr || id == "versionLabel" || id == "settingsPanel")
            continue;

        if (id == ParamIDs::dePumpRelease)
            EXPECT_TRUE (tooltipClient->getTooltip().isEmpty());
        else
            EXPECT_TRUE (tooltipClient->getTooltip().isNotEmpty()) << id;
    }

    EXPECT_EQ (dynamic_cast<juce::TooltipClient*> (child (editor, "settingsButton"))->getTooltip(), "Settings");
    // Pins the pairing of this text with the control whose ID is lowPass.
    EXPECT_EQ (dynamic_cast<juce::TooltipClient*> (child (editor, ParamIDs::lowPass))->getTooltip(),
               "Detector HPF: remove lows from the detector path.");
}

TEST_F (EditorFrame, RefreshRateComesFromTheSettingsFile)
{
    struct Case
    {
        const char* storedRate; // empty: no file
        bool running;
        int periodMs;
    };

    // Periods are whole milliseconds, rounded down: 1000 / 48 is 20.8 and gives 20, 1000 / 24 is
    // 41.7 and gives 41. Zero and negative rates leave the timer stopped, which reports an
    // interval of 0.
    const Case cases[] = {
        { "", true, 16 },
        { "48", true, 20 },
        { "24", true, 41 },
        { "100", true, 10 },
        { "0", false, 0 },
        { "-5", false, 0 },
    };

    for (const auto& c : cases)
    {
        // Has to come before the editor is built, as each case looks at the timer of a newly
        // constructed editor.
        useSettingsFile (c.storedRate);
        TidewellAudioProcessorEditor editor (*processor);

        EXPECT_EQ (editor.isTimerRunning(), c.running) << c.storedRate;
        EXPECT_EQ (editor.getTimerInterval(), c.periodMs) << c.storedRate;
    }
}

TEST_F (EditorFrame, ReopeningKeepsEveryParameterValue)
{
    setParameter (*processor, ParamIDs::level, 0.73f);
    setParameter (*processor, ParamIDs::showInputToggle, 1.0f);
    setParameter (*processor, ParamIDs::useBpmToggle, 0.0f);

    // Taken after the changes above and in the normalised 0 to 1 form, so any rounding done while
    // setting is already included.
    juce::Array<float> before;
    for (auto* parameter : processor->getParameters())
        before.add (parameter->getValue());

    // Each pass opens and destroys one editor, so a value that drifts a little with each opening
    // has three chances to show.
    for (int i = 0; i < 3; ++i)
    {
        TidewellAudioProcessorEditor editor (*processor);
        // Runs updates the editor has posted, so a late write to a parameter would happen before
        // the checks.
        dispatchPendingMessages();
        // The tolerance allows for the float conversions between 0.73, the normalised value and
        // the slider's double.
        EXPECT_NEAR (child<juce::Slider> (editor, ParamIDs::level)->getValue(), 0.73, 1.0e-6);
        EXPECT_TRUE (child<juce::Button> (editor, ParamIDs::showInputToggle)->getToggleState());
    }

    // Compared exactly: an editor that wrote back even a slightly rounded value would fail.
    for (int i = 0; i < processor->getParameters().size(); ++i)
        EXPECT_EQ (processor->getParameters()[i]->getValue(), before[i]) << processor->getParameters()[i]->getName (64);
}
