/*
 * Checks that the four mode toggles act as one exclusive choice, although each is a parameter of
 * its own. The tests put the parameters into a state, open an editor on the processor, then click
 * a toggle or change a parameter as a host would. After the pending messages have run, they
 * compare the buttons and the parameters with a four-digit pattern such as 0100.
 */
#include "EditorTestSupport.h"

#include "plugin/ParameterIDs.h"

#include <array>

using namespace tidewell::test;
namespace ParamIDs = tidewell::ParamIDs;

namespace
{
using Modes = std::array<bool, 4>; // fraction, constant, dual, quadratic

// The order must match the positions in Modes, since the helpers below pair the two by index.
const std::array<const char*, 4> modeIDs { ParamIDs::fractionRadio, ParamIDs::constantRadio, ParamIDs::dualRadio,
                                           ParamIDs::quadraticRadio };

// Gives one digit per mode in modeIDs order, so a failed comparison prints 0010 against 0100.
std::string describe (const Modes& modes)
{
    std::string text;
    for (auto on : modes)
        text += on ? '1' : '0';
    return text;
}

class ModeToggles : public testing::Test
{
protected:
    void SetUp() override { useSettingsFile ({}); }

    // Writes the modes one after another, so call it while no editor is open: an editor switches
    // the other modes off when one comes on, and a state with several on would not survive.
    void setModes (const Modes& modes)
    {
        for (size_t i = 0; i < modes.size(); ++i)
            setParameter (*processor, modeIDs[i], modes[i] ? 1.0f : 0.0f);
    }

    Modes parameterModes()
    {
        Modes modes {};
        for (size_t i = 0; i < modes.size(); ++i)
            modes[i] = parameterValue (*processor, modeIDs[i]) >= 0.5f;
        return modes;
    }

    // Reads what the buttons show, apart from the parameters, so a test notices when the two
    // disagree.
    static Modes toggleModes (TidewellAudioProcessorEditor& editor)
    {
        Modes modes {};
        for (size_t i = 0; i < modes.size(); ++i)
            modes[i] = child<juce::Button> (editor, modeIDs[i])->getToggleState();
        return modes;
    }

    static void click (TidewellAudioProcessorEditor& editor, const char* id)
    {
        // triggerClick only posts the click; without running the messages the caller would check
        // the state from before it.
        child<juce::Button> (editor, id)->triggerClick();
        dispatchPendingMessages();
    }

    // Built along with the fixture, so it exists before SetUp resets the settings file; the
    // editors are opened after that.
    std::unique_ptr<TidewellAudioProcessor> processor = makeOfflineProcessor();
};
} // namespace

TEST_F (ModeToggles, OpeningKeepsOnlyTheLastModeThatIsOn)
{
    struct Case
    {
        Modes stored;
        Modes expected;
    };

    // With several modes stored, the one furthest right stays: 1010 becomes 0010 and 1111 becomes
    // 0001. With none stored, none is switched on.
    const Case cases[] = {
        { { true, false, false, false }, { true, false, false, false } },
        { { false, false, true, false }, { false, false, true, false } },
        { { true, false, true, false }, { false, false, true, false } },
        { { true, true, false, false }, { false, true, false, false } },
        { { false, true, false, true }, { false, false, false, true } },
        { { true, true, true, true }, { false, false, false, true } },
        { { false, false, false, false }, { false, false, false, false } },
    };

    for (const auto& c : cases)
    {
        // The editor of the previous case is already gone here, so combinations of several modes
        // reach the parameters unchanged.
        setModes (c.stored);
        TidewellAudioProcessorEditor editor (*processor);
        dispatchPendingMessages();

        EXPECT_EQ (describe (toggleModes (editor)), describe (c.expected)) << "stored " << describe (c.stored);
        EXPECT_EQ (describe (parameterModes()), describe (c.expected)) << "stored " << describe (c.stored);
    }
}

TEST_F (ModeToggles, ClickingAModeSwitchesTheOthersOffAndClickingTheLitOneKeepsIt)
{
    setModes ({ true, false, false, false });
    TidewellAudioProcessorEditor editor (*processor);

    click (editor, ParamIDs::constantRadio);
    EXPECT_EQ (describe (toggleModes (editor)), "0100");
    EXPECT_EQ (describe (parameterModes()), "0100");

    // A plain toggle would go off at this second click and leave no mode on.
    click (editor, ParamIDs::constantRadio);
    EXPECT_EQ (describe (toggleModes (editor)), "0100");
    EXPECT_EQ (describe (parameterModes()), "0100");

    click (editor, ParamIDs::quadraticRadio);
    EXPECT_EQ (describe (parameterModes()), "0001");
}

TEST_F (ModeToggles, AHostTurningOneModeOnSwitchesTheOthersOff)
{
    setModes ({ true, false, false, false });
    TidewellAudioProcessorEditor editor (*processor);

    setParameter (*processor, ParamIDs::dualRadio, 1.0f);
    dispatchPendingMessages();

    EXPECT_EQ (describe (toggleModes (editor)), "0010");
    EXPECT_EQ (describe (parameterModes()), "0010");
}

TEST_F (ModeToggles, OtherTogglesAreIndependent)
{
    TidewellAudioProcessorEditor editor (*processor);

    click (editor, ParamIDs::showInputToggle);
    click (editor, ParamIDs::bypassToggle);

    EXPECT_EQ (parameterValue (*processor, ParamIDs::showInputToggle), 1.0f);
    EXPECT_EQ (parameterValue (*processor, ParamIDs::bypassToggle), 1.0f);
    // This test sets no modes, so 1000 is the state a new processor starts with, and the two
    // clicks must leave it alone.
    EXPECT_EQ (describe (parameterModes()), "1000");

    click (editor, ParamIDs::bypassToggle);
    EXPECT_EQ (parameterValue (*processor, ParamIDs::bypassToggle), 0.0f);
}
