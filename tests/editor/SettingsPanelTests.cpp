/*
 * Checks the settings panel against the settings file, alone and as a child of the editor. Each
 * test first puts the file into a known state, since the panel takes its state from the settings
 * when it is built. Clicks are then sent through the message queue, and the outcome is read from
 * the buttons, from a fresh copy of the file and from the editor's timer.
 */
#include "EditorTestSupport.h"

#include "preferences/SettingsPanel.h"

using namespace tidewell::test;

namespace
{
// Lists every lit button, so two lit rates give "30 48" and none gives an empty string; comparing
// with a single rate therefore also proves that the others are dark.
juce::String litRate (SettingsPanel& panel)
{
    juce::String lit;

    for (const auto* rate : { "24", "30", "48", "60" })
        if (buttonWithText (panel, rate)->getToggleState())
            lit << rate << " ";

    return lit.trim();
}

juce::Button& checkBox (SettingsPanel& panel)
{
    return *buttonWithText (panel, "Check for updates on startup");
}

void click (juce::Button& button)
{
    button.triggerClick();
    dispatchPendingMessages();
}
} // namespace

TEST (SettingsPanel, OpensWithTheStoredSettingsAndLightsSixtyForAnyOtherRate)
{
    struct Case
    {
        const char* storedRate;
        const char* storedCheck;
        const char* expectedLit;
        bool expectedChecked;
    };

    // An empty text leaves that entry out of the file, and the defaults are then 60 and checked.
    // Rates without a button, such as 100 and 0, light 60 as well.
    const Case cases[] = {
        { "", "", "60", true },
        { "48", "", "48", true },
        { "24", "0", "24", false },
        { "30", "1", "30", true },
        { "100", "", "60", true },
        { "0", "", "60", true },
    };

    for (const auto& c : cases)
    {
        useSettingsFile (c.storedRate, c.storedCheck);
        SettingsPanel panel;

        EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (0, 0, 260, 250));
        EXPECT_EQ (litRate (panel), c.expectedLit) << c.storedRate;
        EXPECT_EQ (checkBox (panel).getToggleState(), c.expectedChecked) << c.storedCheck;
    }
}

TEST (SettingsPanel, ChildrenAreLaidOutOnTheCard)
{
    useSettingsFile ({});
    SettingsPanel panel;

    EXPECT_EQ (buttonWithText (panel, "x")->getBounds(), juce::Rectangle<int> (232, 7, 22, 22));
    EXPECT_EQ (checkBox (panel).getBounds(), juce::Rectangle<int> (14, 44, 232, 22));
    // The rate buttons are 55 wide with gaps of 3, so each starts 58 after the last: 14, 72, 130,
    // 188.
    EXPECT_EQ (buttonWithText (panel, "24")->getBounds(), juce::Rectangle<int> (14, 116, 55, 24));
    EXPECT_EQ (buttonWithText (panel, "30")->getBounds(), juce::Rectangle<int> (72, 116, 55, 24));
    EXPECT_EQ (buttonWithText (panel, "48")->getBounds(), juce::Rectangle<int> (130, 116, 55, 24));
    EXPECT_EQ (buttonWithText (panel, "60")->getBounds(), juce::Rectangle<int> (188, 116, 55, 24));
    EXPECT_EQ (buttonWithText (panel, "Email: support@quillmarsh.com")->getBounds(), juce::Rectangle<int> (14, 154, 232, 26));
}

TEST (SettingsPanel, ARateClickWritesTheFileAndRestartsTheEditorsTimer)
{
    useSettingsFile ({});
    auto processor = makeOfflineProcessor();
    TidewellAudioProcessorEditor editor (*processor);
    auto& panel = *child<SettingsPanel> (editor, "settingsPanel");
    // The period is 1000 / rate in whole milliseconds, rounded down: 60 gives 16, 48 gives 20 and
    // 24 gives 41.
    ASSERT_EQ (editor.getTimerInterval(), 16);

    struct Case
    {
        const char* button;
        int rate, periodMs;
    };

    // Clicking the lit button again keeps it lit and stores the same rate.
    const Case cases[] = { { "30", 30, 33 }, { "30", 30, 33 }, { "24", 24, 41 }, { "60", 60, 16 }, { "48", 48, 20 } };

    for (const auto& c : cases)
    {
        click (*buttonWithText (panel, c.button));

        EXPECT_EQ (litRate (panel), c.button);
        // Reading through a new properties object proves that the rate reached the disk and not
        // just the settings in memory.
        EXPECT_EQ (tidewell::readRefreshRateHz (*settingsOnDisk()->getUserSettings()), c.rate);
        EXPECT_EQ (editor.getTimerInterval(), c.periodMs);
        EXPECT_TRUE (editor.isTimerRunning());
    }
}

TEST (SettingsPanel, TheCheckBoxIsWrittenAtOnce)
{
    useSettingsFile ({});
    SettingsPanel panel;

    click (checkBox (panel));
    EXPECT_FALSE (checkBox (panel).getToggleState());
    EXPECT_FALSE (tidewell::readCheckForUpdates (*settingsOnDisk()->getUserSettings()));

    // The second click matters because a checked box is also the default; here it has to replace
    // the stored "off".
    click (checkBox (panel));
    EXPECT_TRUE (tidewell::readCheckForUpdates (*settingsOnDisk()->getUserSettings()));
}

TEST (SettingsPanel, ARatePickedWhileTheTimerWasStoppedStartsIt)
{
    // A stored rate of 0 keeps the timer stopped, yet the panel lights 60 for it.
    useSettingsFile ("0");
    auto processor = makeOfflineProcessor();
    TidewellAudioProcessorEditor editor (*processor);
    ASSERT_FALSE (editor.isTimerRunning());

    // The 60 button is already lit, so the click must take effect even though the lit button
    // doesn't change; skipping it as no change would leave the timer stopped.
    click (*buttonWithText (*child (editor, "settingsPanel"), "60"));

    EXPECT_TRUE (editor.isTimerRunning());
    EXPECT_EQ (editor.getTimerInterval(), 16);
}
