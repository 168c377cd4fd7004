#include "HostWindowFixture.h"
#include "tests/support/HostAudioThread.h"

using namespace tidewell::host;

namespace
{
constexpr int openCloseCycles = 20;
constexpr int openMilliseconds = 150;
constexpr int closedMilliseconds = 50;
constexpr int editorSide = 768;

/** The window's size on the X server, which must be the editor's: no frame, no scrolling. */
juce::Rectangle<int> onScreenSize (const EditorWindow& window)
{
    auto* peer = window.getPeer();
    // The origin is dropped so that only sizes are compared. A window without a peer gives an
    // empty rectangle, which cannot equal a real editor size.
    return peer != nullptr ? peer->getBounds().withZeroOrigin() : juce::Rectangle<int>();
}
} // namespace

TEST_F (HostedPluginSession, EditorWindowSurvivesTwentyReopensWhileAudioPlays)
{
    const auto valuesBefore = parameterValues (*plugin);
    const auto stateBefore = savedState (*plugin);
    HostAudioThread audio (*plugin, HostAudioThread::Settings (sampleRateHz, blockSize));
    ASSERT_TRUE (audio.waitForBlocks (16));
    // Counted from after the warm-up: 20 cycles of 150 + 50 ms last about 4 s, some 750 blocks at
    // the rate given below, where more than 200 are required.
    const auto blocksBeforeCycles = audio.getBlocksProcessed();
    juce::Rectangle<int> editorSize;

    for (int cycle = 0; cycle < openCloseCycles; ++cycle)
    {
        {
            EditorWindow window (*plugin);
            ASSERT_TRUE (window.hasEditor()) << cycle;

            if (cycle == 0)
                editorSize = window.getEditorSizeAtCreation();

            ASSERT_FALSE (editorSize.isEmpty());
            pumpMessages (openMilliseconds);

            EXPECT_EQ (window.getEditorSizeAtCreation(), editorSize) << cycle;
            EXPECT_EQ (window.getEditorBounds(), editorSize) << cycle;
            EXPECT_EQ (window.getContentBounds(), editorSize) << cycle;
            EXPECT_EQ (onScreenSize (window), editorSize) << cycle;
        }

        pumpMessages (closedMilliseconds);
    }

    // The audio thread kept going beside the window: about 188 blocks a second here.
    EXPECT_GT (audio.getBlocksProcessed() - blocksBeforeCycles, openCloseCycles * 10);
    // Joins the audio thread and clears the play head while the plug-in still exists; the
    // destructor later finds nothing to join and leaves the deleted plug-in alone.
    audio.stop();

    EXPECT_EQ (audio.getNonFiniteSamples(), 0);
    EXPECT_EQ (parameterValues (*plugin), valuesBefore);
    EXPECT_EQ (savedState (*plugin), stateBefore);

    plugin->releaseResources();
    plugin.reset();
    pumpMessages (50);
    std::cout << "X errors met (tolerated, as in a DAW): " << countXErrors() << '\n';
}

TEST_F (HostedPluginSession, EditorReopensWhileAutomationArrivesOnTheAudioThread)
{
    constexpr int rapidCycles = 100;
    const auto parameters = ownParameters (*plugin);
    auto automateEverything = [&parameters] (juce::Random& random) {
        for (auto* parameter : parameters)
            parameter->setValue (random.nextFloat());
    };

    // Every parameter moves on every block, at a sound card's pace. Faster than that, each
    // block would queue a message per control again before the message thread has emptied
    // its queue, and the framework's message loop runs until its queue is empty: the
    // editor's close would wait on a loop that never ends.
    HostAudioThread audio (*plugin, HostAudioThread::Settings (sampleRateHz, blockSize).withRandomBlockLengths().automating (automateEverything));
    ASSERT_TRUE (audio.waitForBlocks (16));

    for (int cycle = 0; cycle < rapidCycles; ++cycle)
    {
        {
            EditorWindow window (*plugin);
            ASSERT_TRUE (window.hasEditor()) << cycle;
            pumpMessages (5);
        }

        pumpMessages (1);
    }

    audio.stop();
    EXPECT_EQ (audio.getNonFiniteSamples(), 0);
}

TEST_F (HostedPluginSession, EditorWindowIs768Square)
{
    EditorWindow window (*plugin);
    ASSERT_TRUE (window.hasEditor());
    pumpMessages (200);

    const juce::Rectangle<int> expected (editorSide, editorSide);
    EXPECT_EQ (window.getEditorSizeAtCreation(), expected);
    EXPECT_EQ (window.getEditorBounds(), expected);
    EXPECT_EQ (onScreenSize (window), expected);
    EXPECT_FALSE (window.isEditorResizable());
}
