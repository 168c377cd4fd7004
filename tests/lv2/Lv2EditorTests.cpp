// The editor through the framework's own LV2 hosting, a host that embeds LV2 UIs: the
// plug-in's X11 UI in a real window on the private X display, opened and closed while audio
// plays through the same instance.
#include "tests/lv2/EmbeddedWindows.h"
#include "tests/support/HostAudioThread.h"
#include "tests/support/HostSession.h"
#include "tests/support/XDisplaySetup.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <set>

using namespace tidewell::host;
using tidewell::lv2test::childWindowsOfSize;

namespace
{
constexpr double sampleRateHz = 48000.0;
constexpr int blockSize = 256;
constexpr int openCloseCycles = 20;
constexpr int editorSide = 768;

std::unique_ptr<juce::AudioPluginInstance> loadLv2Bundle (juce::String& error)
{
    juce::LV2PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> descriptions;
    format.findAllTypesForFile (descriptions, TIDEWELL_LV2_BUNDLE);

    if (descriptions.size() != 1)
    {
        error = "expected one plug-in in " TIDEWELL_LV2_BUNDLE ", found " + juce::String (descriptions.size());
        return nullptr;
    }

    return format.createInstanceFromDescription (*descriptions[0], sampleRateHz, blockSize, error);
}

std::set<int> openDescriptors()
{
    std::set<int> descriptors;

    for (const auto& entry : std::filesystem::directory_iterator ("/proc/self/fd"))
        descriptors.insert (std::stoi (entry.path().filename().string()));

    return descriptors;
}

int threadsInThisProcess()
{
    const auto tasks = std::filesystem::directory_iterator ("/proc/self/task");
    return static_cast<int> (std::distance (std::filesystem::begin (tasks), std::filesystem::end (tasks)));
}
} // namespace

TEST (Lv2EditorSession, EmbeddedEditorIs768SquareAndSurvivesTwentyReopensWhileAudioPlays)
{
    ASSERT_TRUE (canOpenXDisplay()) << "no X display; run the test through tests/host/run-in-session.sh";

    juce::String error;
    auto plugin = loadLv2Bundle (error);
    ASSERT_NE (plugin, nullptr) << error;
    ASSERT_TRUE (plugin->hasEditor());
    plugin->prepareToPlay (sampleRateHz, blockSize);

    const auto valuesBefore = parameterValues (*plugin);
    const juce::Rectangle<int> expected (editorSide, editorSide);

    {
        HostAudioThread audio (*plugin, HostAudioThread::Settings (sampleRateHz, blockSize));
        ASSERT_TRUE (audio.waitForBlocks (16));
        EXPECT_EQ (plugin->getLatencySamples(), expectedLatencyFor (sampleRateHz)); // read from its port as blocks run
        const auto blocksBefore = audio.getBlocksProcessed();

        for (int cycle = 0; cycle < openCloseCycles; ++cycle)
        {
            {
                EditorWindow window (*plugin);
                ASSERT_TRUE (window.hasEditor()) << cycle;
                pumpMessages (150);

                EXPECT_EQ (window.getEditorSizeAtCreation(), expected) << cycle;
                EXPECT_EQ (window.getEditorBounds(), expected) << cycle;
                EXPECT_EQ (window.getPeer() != nullptr ? window.getPeer()->getBounds().withZeroOrigin() : juce::Rectangle<int>(), expected) << cycle;
                EXPECT_GE (childWindowsOfSize (window.getPeer(), editorSide, editorSide), 1) << cycle;
            }

            pumpMessages (50);
        }

        EXPECT_GT (audio.getBlocksProcessed() - blocksBefore, openCloseCycles * 10);
        audio.stop();
        EXPECT_EQ (audio.getNonFiniteSamples(), 0);
    }

    EXPECT_EQ (parameterValues (*plugin), valuesBefore);
    plugin->releaseResources();
    plugin.reset();
    pumpMessages (50);
    std::cout << "X errors met (tolerated, as in a DAW): " << countXErrors() << '\n';
}

// As a DAW removes a plug-in: from one of its message callbacks, after the editor was open and
// audio played. The LV2 UI runs the plug-in's messages and X events on threads of the plug-in's
// own and gives the host no descriptor; once the instance is gone no thread or descriptor of it
// may be left.
TEST (Lv2EditorSession, UnloadedFromAMessageCallbackLeavesNothingOfThePluginRunning)
{
    ASSERT_TRUE (canOpenXDisplay()) << "no X display; run the test through tests/host/run-in-session.sh";

    {
        juce::DocumentWindow hostWindow ("Host", juce::Colours::black, 0);
        hostWindow.setBounds (0, 0, 100, 100);
        hostWindow.setVisible (true);
        pumpMessages (50);
    }

    const auto descriptorsBefore = openDescriptors();
    const auto threadsBefore = threadsInThisProcess();

    juce::String error;
    auto plugin = loadLv2Bundle (error);
    ASSERT_NE (plugin, nullptr) << error;
    plugin->prepareToPlay (sampleRateHz, blockSize);

    {
        HostAudioThread audio (*plugin, HostAudioThread::Settings (sampleRateHz, blockSize));
        ASSERT_TRUE (audio.waitForBlocks (16));

        {
            EditorWindow window (*plugin);
            ASSERT_TRUE (window.hasEditor());
            pumpMessages (300);
        }

        pumpMessages (50);
        audio.stop();
    }

    EXPECT_GT (threadsInThisProcess(), threadsBefore);
    plugin->releaseResources();

    juce::MessageManager::callAsync ([&plugin] { plugin.reset(); });

    for (int waited = 0; plugin != nullptr && waited < 5000; waited += 5)
        pumpMessages (5);

    ASSERT_EQ (plugin, nullptr);
    pumpMessages (100);

    EXPECT_EQ (threadsInThisProcess(), threadsBefore);
    EXPECT_EQ (openDescriptors(), descriptorsBefore);
}
