/*
 * Each test starts a HostAudioThread on the fixture's plug-in, waits until blocks are flowing,
 * then acts on the plug-in from the test's own thread and pumps messages. Parameter results are
 * read in two ways: straight from the hosted instance, and through its saved state loaded into a
 * second instance, so a value that reached only one side shows up as a difference. The audio
 * thread is stopped before its captured samples or its count of non-finite samples are read.
 */
#include "HostWindowFixture.h"
#include "tests/support/HostAudioThread.h"

// What a DAW does to a plug-in beyond loading and playing it: parameters moved from its
// message thread while audio plays, a project's state restored while the transport runs,
// and the editor opened on a processor that has been playing for a while.

using namespace tidewell::host;

namespace
{
// An absolute tolerance on normalised 0 to 1 values: 0.5 against 0.5000005 passes, 0.5 against
// 0.500002 fails.
constexpr int valueTolerancePerMillion = 1;
constexpr float valueTolerance = valueTolerancePerMillion * 1.0e-6f;

std::vector<float> ownValues (juce::AudioPluginInstance& plugin)
{
    std::vector<float> values;

    for (auto* parameter : ownParameters (plugin))
        values.push_back (parameter->getValue());

    return values;
}

/** What the processor itself holds, as opposed to the host's view of it: the values a fresh
    instance shows after restoring the plug-in's saved state. */
std::vector<float> valuesTheProcessorSaves (juce::AudioPluginInstance& plugin)
{
    juce::String error;
    auto fresh = loadBuiltPlugin (48000.0, 256, error);

    if (fresh == nullptr)
    {
        // ASSERT macros need a void function, so the failure is recorded by hand; the empty result
        // then also fails the size check in expectSameValues.
        ADD_FAILURE() << error;
        return {};
    }

    const auto state = savedState (plugin);
    fresh->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    return ownValues (*fresh);
}

void expectSameValues (const std::vector<float>& actual, const std::vector<float>& expected, const char* what)
{
    // Guards the indexing below. A failed ASSERT leaves only this helper, and the calling test
    // carries on.
    ASSERT_EQ (actual.size(), expected.size()) << what;

    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR (actual[i], expected[i], valueTolerance) << what << ", parameter " << i;
}

void setRandomValues (juce::AudioPluginInstance& plugin, juce::Random& random)
{
    for (auto* parameter : ownParameters (plugin))
        parameter->setValueNotifyingHost (randomValueOnTheGrid (*parameter, random));
}
} // namespace

TEST_F (HostedPluginSession, ParameterChangesFromTheHostThreadAllArriveWhileAudioPlays)
{
    constexpr int changes = 600;
    constexpr int changesBetweenMessageLoops = 20;

    HostAudioThread audio (*plugin, HostAudioThread::Settings (sampleRateHz, blockSize).withRandomBlockLengths());
    ASSERT_TRUE (audio.waitForBlocks (16));

    juce::Random random (6011);
    const auto parameters = ownParameters (*plugin);

    for (int change = 0; change < changes; ++change)
    {
        auto* parameter = parameters[static_cast<size_t> (random.nextInt (static_cast<int> (parameters.size())))];
        parameter->setValueNotifyingHost (randomValueOnTheGrid (*parameter, random));

        // True for changes 0, 20, 40 and so on up to 580, so 19 changes at a time pile up with no
        // message loop between them.
        if (change % changesBetweenMessageLoops == 0)
            pumpMessages (5);
    }

    // Changes 581 to 599 have had no message loop yet. Further blocks and a last pump let them
    // through before the two views are compared.
    ASSERT_TRUE (audio.waitForBlocks (32));
    pumpMessages (100);
    audio.stop();

    expectSameValues (valuesTheProcessorSaves (*plugin), ownValues (*plugin), "processor against host");
    EXPECT_EQ (audio.getNonFiniteSamples(), 0);
}

TEST_F (HostedPluginSession, ParameterChangedOnTheHostThreadTakesEffectInTheAudio)
{
    // The plug-in's own bypass passes the input delayed by the latency, exactly, so the
    // output shows sample for sample whether the change reached the audio thread.
    constexpr int captureLength = 4096;

    HostAudioThread audio (*plugin, HostAudioThread::Settings (sampleRateHz, blockSize).withRandomBlockLengths().capturing (captureLength));
    ASSERT_TRUE (audio.waitForBlocks (16));

    auto* ownBypass = parameterNamed (*plugin, "Bypass");
    ASSERT_NE (ownBypass, nullptr);
    // The test must move the plug-in's own parameter, not the one the host uses for bypassing.
    ASSERT_NE (ownBypass, plugin->getBypassParameter());
    ownBypass->setValueNotifyingHost (1.0f);

    const auto latency = plugin->getLatencySamples();
    ASSERT_TRUE (audio.waitForSamples (captureLength + 2 * latency + blockSize));
    audio.stop();

    EXPECT_EQ (latency, expectedLatencyFor (sampleRateHz));
    const auto input = audio.getCapturedInput();
    const auto output = audio.getCapturedOutput();
    int mismatches = 0, firstMismatch = -1;

    // Output sample i is input sample i - latency, so earlier outputs have no captured partner.
    // With a latency of 100, output 100 is compared with input 0 and output 4095 with input 3995.
    for (int i = latency; i < captureLength; ++i)
    {
        if (juce::exactlyEqual (output[static_cast<size_t> (i)], input[static_cast<size_t> (i - latency)]))
            continue;

        if (mismatches++ == 0)
            firstMismatch = i;
    }

    EXPECT_EQ (mismatches, 0) << "first at captured sample " << firstMismatch;
}

TEST_F (HostedPluginSession, StateRestoredWhileAudioPlaysTakesHoldAndStays)
{
    constexpr int restores = 20;
    constexpr int projects = 2;

    // Two projects' states, saved by another instance as a DAW stores them.
    juce::String error;
    auto other = loadBuiltPlugin (sampleRateHz, blockSize, error);
    ASSERT_NE (other, nullptr) << error;

    juce::Random random (1213);
    std::vector<juce::MemoryBlock> states;
    std::vector<std::vector<float>> values;

    for (int project = 0; project < projects; ++project)
    {
        // State and values are taken from the same setting, so states[n] and values[n] describe
        // the same project.
        setRandomValues (*other, random);
        states.push_back (savedState (*other));
        values.push_back (ownValues (*other));
    }

    // Gives the plug-in values of its own first, so that a restore without effect would not match
    // either project.
    setRandomValues (*plugin, random);
    HostAudioThread audio (*plugin, HostAudioThread::Settings (sampleRateHz, blockSize).withRandomBlockLengths());
    ASSERT_TRUE (audio.waitForBlocks (16));

    for (int restore = 0; restore < restores; ++restore)
    {
        const auto& state = states[static_cast<size_t> (restore % projects)];
        plugin->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        pumpMessages (20);
    }

    // Later blocks must not carry older values back over the restored ones.
    ASSERT_TRUE (audio.waitForBlocks (64));
    pumpMessages (100);

    // Restores alternate between the projects. The last has index 19, and 19 % 2 = 1, so the
    // second project's values must remain, with nothing left over from the first.
    const auto& lastRestored = values[(restores - 1) % projects];
    expectSameValues (ownValues (*plugin), lastRestored, "host's view");
    expectSameValues (valuesTheProcessorSaves (*plugin), lastRestored, "processor");

    audio.stop();
    EXPECT_EQ (audio.getNonFiniteSamples(), 0);
}

TEST_F (HostedPluginSession, EditorOpensOnAProcessorThatHasPlayedForAWhile)
{
    constexpr int secondsPlayedBefore = 10;
    constexpr int generousTimeoutMilliseconds = 300000;
    constexpr int editorOpenMilliseconds = 1000;

    // The lambda holds this list by reference and runs on the audio thread, so the list has to
    // outlive that thread.
    const auto parameters = ownParameters (*plugin);
    auto automate = [&parameters] (juce::Random& random) {
        auto* parameter = parameters[static_cast<size_t> (random.nextInt (static_cast<int> (parameters.size())))];
        parameter->setValue (random.nextFloat());
    };

    {
        // The inner scope ends this thread before the next one starts, so two threads never play
        // the plug-in at once. Its unpaced automation is also over before the editor opens and
        // needs the message loop to empty its queue.
        HostAudioThread busyStretch (*plugin, HostAudioThread::Settings (sampleRateHz, blockSize).withRandomBlockLengths().asFastAsPossible().withHostileInput().automating (automate));
        ASSERT_TRUE (busyStretch.waitForSamples (secondsPlayedBefore * static_cast<int> (sampleRateHz), generousTimeoutMilliseconds));
        busyStretch.stop();
        EXPECT_EQ (busyStretch.getNonFiniteSamples(), 0);
    }

    HostAudioThread audio (*plugin, HostAudioThread::Settings (sampleRateHz, blockSize).withHostileInput());

    {
        EditorWindow window (*plugin);
        ASSERT_TRUE (window.hasEditor());
        pumpMessages (editorOpenMilliseconds);

        // Without this check, two empty rectangles would satisfy the comparisons below.
        EXPECT_FALSE (window.getEditorSizeAtCreation().isEmpty());
        EXPECT_EQ (window.getEditorBounds(), window.getEditorSizeAtCreation());
        EXPECT_EQ (window.getContentBounds(), window.getEditorSizeAtCreation());
    }

    // The editor has closed by now with audio still playing; these blocks show that processing
    // goes on after it.
    ASSERT_TRUE (audio.waitForBlocks (16));
    audio.stop();
    EXPECT_EQ (audio.getNonFiniteSamples(), 0);
}
