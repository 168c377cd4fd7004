#include "tests/support/HostAudioThread.h"
#include "tests/support/HostSession.h"
#include "tests/support/XDisplaySetup.h"

#include <juce_events/native/juce_EventLoopInternal_linux.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <set>
#include <vector>

// A DAW removes a plug-in from inside one of its message callbacks, and when that was the last
// instance of the module it unloads the module there and then. On Linux the plug-in's copy of
// the framework dispatches its messages and X events through the host's run loop: it hands the
// host its descriptors, and the host calls back whichever are readable. The framework's hosting
// takes the callbacks due in a pass of its loop first and then calls them one after the other,
// lowest descriptor first, so the plug-in's descriptors are still served after the callback
// that unloaded it whenever they were readable as the pass began. Through the framework's
// hosting (8.0.6) that call reads the host's run loop, which the module's unload frees unless
// the plug-in still holds it: the plug-in holds it until such a pass is over.

using namespace tidewell::host;

namespace
{
constexpr double sampleRateHz = 48000.0;
constexpr int blockSize = 256;
constexpr int editorOpenMilliseconds = 300;
constexpr int settleMilliseconds = 50;
constexpr int longestWaitMilliseconds = 5000;
constexpr int pollStepMilliseconds = 5;

std::set<int> descriptorsInTheHostsRunLoop()
{
    const auto registered = juce::LinuxEventLoopInternal::getRegisteredFds();
    return { registered.begin(), registered.end() };
}

bool anyReadable (const std::set<int>& descriptors, int timeoutMilliseconds)
{
    std::vector<pollfd> polled;

    for (auto descriptor : descriptors)
        polled.push_back ({ descriptor, POLLIN, 0 });

    return poll (polled.data(), static_cast<nfds_t> (polled.size()), timeoutMilliseconds) > 0;
}

/** A host's own descriptor in its run loop, made readable on demand: a callback of the host's
    message loop that runs at the start of the pass after the one that signals it. (A posted
    message would run in the same pass: the host's message queue runs every message queued
    before it returns.) */
class HostWakeUp
{
public:
    explicit HostWakeUp (std::function<void()> callbackToRun) : callback (std::move (callbackToRun))
    {
        [[maybe_unused]] const auto made = pipe (ends);
        jassert (made == 0);
        juce::LinuxEventLoop::registerFdCallback (ends[0], [this] (int descriptor) {
            char byte = 0;
            [[maybe_unused]] const auto readBytes = read (descriptor, &byte, 1);
            callback();
        });
    }

    ~HostWakeUp()
    {
        juce::LinuxEventLoop::unregisterFdCallback (ends[0]);
        close (ends[0]);
        close (ends[1]);
    }

    void signal()
    {
        const char byte = 1;
        [[maybe_unused]] const auto written = write (ends[1], &byte, 1);
    }

private:
    std::function<void()> callback;
    int ends[2] = { -1, -1 };

    JUCE_DECLARE_NON_COPYABLE (HostWakeUp)
};

/** Deletes the instance in a callback of the host's message loop at the start of a pass in which
    the plug-in's descriptors are readable, so the host still has their callbacks to make after
    the deletion. A marker, once per pass, waits in a pass that began with the plug-in's
    descriptors quiet until the plug-in makes one readable by itself (its timers and X events
    do), and only then signals the deletion: the next pass then begins with both ready. */
class UnloadWhileThePluginHasWorkPending
{
public:
    UnloadWhileThePluginHasWorkPending (HostWakeUp& deletion, std::set<int> descriptors)
        : deleteInstance (deletion), pluginDescriptors (std::move (descriptors))
    {
        marker.signal();
    }

    bool sawWorkPending() const noexcept { return workWasPending; }

private:
    void markerArrived()
    {
        // Readable already: this pass may serve the descriptor after this callback. Try again
        // in a pass that finds it quiet.
        if (anyReadable (pluginDescriptors, 0))
        {
            marker.signal();
            return;
        }

        workWasPending = anyReadable (pluginDescriptors, longestWaitMilliseconds);
        deleteInstance.signal();
    }

    HostWakeUp& deleteInstance;
    const std::set<int> pluginDescriptors;
    HostWakeUp marker { [this] { markerArrived(); } };
    bool workWasPending = false;
};

struct UnloadCase
{
    const char* name;
    bool opensEditor;
};

class PluginUnload : public testing::TestWithParam<UnloadCase>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (canOpenXDisplay()) << "no X display; run the test through tests/host/run-in-session.sh";

        // The host's own connection to the X server first, as a DAW has its windows up before
        // any plug-in loads: whatever joins its run loop afterwards is the plug-in's.
        {
            juce::DocumentWindow window ("Host", juce::Colours::black, 0);
            window.setBounds (0, 0, 100, 100);
            window.setVisible (true);
            pumpMessages (settleMilliseconds);
        }

        deletion = std::make_unique<HostWakeUp> ([this] { plugin.reset(); });
        hostDescriptors = descriptorsInTheHostsRunLoop();

        juce::String error;
        plugin = loadBuiltPlugin (sampleRateHz, blockSize, error);
        ASSERT_NE (plugin, nullptr) << error;
        plugin->prepareToPlay (sampleRateHz, blockSize);
    }

    std::set<int> pluginDescriptors() const
    {
        std::set<int> added;
        const auto all = descriptorsInTheHostsRunLoop();
        std::set_difference (all.begin(), all.end(), hostDescriptors.begin(), hostDescriptors.end(), std::inserter (added, added.end()));
        return added;
    }

    void TearDown() override
    {
        plugin.reset();
        deletion.reset();
    }

    std::set<int> hostDescriptors;
    std::unique_ptr<HostWakeUp> deletion;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
};
} // namespace

TEST_P (PluginUnload, FromAMessageCallbackWhileItsDescriptorsAreReadableLeavesTheHostsRunLoopSound)
{
    {
        HostAudioThread audio (*plugin, HostAudioThread::Settings (sampleRateHz, blockSize));
        ASSERT_TRUE (audio.waitForBlocks (16));

        if (GetParam().opensEditor)
        {
            EditorWindow window (*plugin);
            ASSERT_TRUE (window.hasEditor());
            pumpMessages (editorOpenMilliseconds);
        }

        pumpMessages (settleMilliseconds);
        audio.stop();
    }

    plugin->releaseResources();

    const auto descriptors = pluginDescriptors();
    ASSERT_FALSE (descriptors.empty()) << "the plug-in does not share the host's run loop";
    // The host serves a pass's descriptors lowest first; its message queue must come first.
    ASSERT_LT (*hostDescriptors.rbegin(), *descriptors.begin());

    {
        UnloadWhileThePluginHasWorkPending unload (*deletion, descriptors);

        for (int waited = 0; plugin != nullptr && waited < 2 * longestWaitMilliseconds; waited += pollStepMilliseconds)
            pumpMessages (pollStepMilliseconds);

        ASSERT_EQ (plugin, nullptr);
        EXPECT_TRUE (unload.sawWorkPending()) << "the plug-in never made a descriptor readable, so the unload was not put to the test";
    }

    // The host goes on dispatching, and before long nothing of the plug-in's is left in its run loop.
    for (int waited = 0; descriptorsInTheHostsRunLoop() != hostDescriptors && waited < longestWaitMilliseconds; waited += pollStepMilliseconds)
        pumpMessages (pollStepMilliseconds);

    EXPECT_EQ (descriptorsInTheHostsRunLoop(), hostDescriptors);
}

INSTANTIATE_TEST_SUITE_P (AfterEditorOrWithout,
                          PluginUnload,
                          testing::Values (UnloadCase { "AfterItsEditorWasOpen", true }, UnloadCase { "WithItsEditorNeverOpened", false }),
                          [] (const testing::TestParamInfo<UnloadCase>& unloadCase) { return std::string (unloadCase.param.name); });
