#include "plugin/TidewellAudioProcessor.h"
#include "support/SteadyTransport.h"
#include "tests/support/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <iostream>
#include <memory>
#include <thread>

namespace juce::detail
{
// The framework's own message dispatch, as its plug-in clients on Linux drive it.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce::detail

namespace
{
using namespace std::chrono_literals;
using tidewell::test::LoopbackHttpServer;

constexpr auto scenarioLength = 6s;
constexpr double sampleRate = 48000.0;
constexpr int blockSamples = 256;
constexpr auto editorTickInterval = 16ms; // a 60 Hz refresh
constexpr auto destructionLimit = 500ms;
// A full paint of the editor can take a second or more in a debug build under
// ThreadSanitizer on a busy machine: the scenario lasts until it has painted this often.
constexpr int minimumEditorTicks = 5;

/** The audio thread: blocks at a steady tempo, as fast as it can. */
long playAudio (TidewellAudioProcessor& processor, const std::atomic<bool>& running)
{
    tidewell::test::SteadyTransport transport (124.0);
    processor.setPlayHead (&transport);
    juce::AudioBuffer<float> buffer (2, blockSamples);
    juce::MidiBuffer midi;
    juce::Random random (3);
    long blocks = 0;

    while (running.load())
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSamples; ++i)
                buffer.setSample (ch, i, (random.nextFloat() * 2.0f - 1.0f) * (blocks % 40 < 20 ? 0.5f : 0.01f));

        processor.processBlock (buffer, midi);
        transport.advance (blockSamples, sampleRate);
        ++blocks;
    }

    return blocks;
}

/** The host thread: automates every parameter and saves and restores the state, as a host
    does while the project plays. */
long automateAndSwapState (TidewellAudioProcessor& processor, const std::atomic<bool>& running)
{
    juce::Random random (5);
    const auto& parameters = processor.getParameters();
    long rounds = 0;

    while (running.load())
    {
        parameters[random.nextInt (parameters.size())]->setValueNotifyingHost (random.nextFloat());

        if (rounds % 16 == 0)
        {
            juce::MemoryBlock state;
            processor.getStateInformation (state);
            processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        }

        ++rounds;
        std::this_thread::sleep_for (1ms);
    }

    return rounds;
}

/** What the editor's refresh reads on every tick: the whole display feed and the update flag. */
float sampleDisplayFeed (const TidewellAudioProcessor& processor)
{
    const auto& feed = processor.getDisplayFeed();
    constexpr auto relaxed = tidewell::DisplayFeed::relaxed;
    auto sum = feed.inputRms.load() + feed.outputRms.load() + feed.detectorRms.load()
        + feed.appliedGain.load (relaxed) + feed.effectiveThreshold.load (relaxed)
        + feed.levelDifference[0].load (relaxed) + feed.levelDifference[1].load (relaxed)
        + feed.transientFlux.load (relaxed) + feed.transientThreshold.load (relaxed);

    for (const auto flag : { feed.transientActive.load (relaxed), feed.attackActive[0].load (relaxed),
                             feed.attackActive[1].load (relaxed), processor.updateAvailableFlag.load() })
        sum += flag ? 1.0f : 0.0f;

    return sum;
}
} // namespace

/** The four threads a host runs around one plug-in instance, together for a few seconds:
    the audio thread processing, the host automating parameters and swapping the state, the
    editor (on this, the message thread) reading the display feed and repainting, and the
    update worker waiting on a server that never answers, so that the processor is destroyed
    with the worker mid-request. Built with ThreadSanitizer, any data race fails the run. */
TEST (FourThreadScenario, AudioHostEditorAndUpdateWorkerShareOneProcessor)
{
    LoopbackHttpServer server (LoopbackHttpServer::Behaviour::neverAnswer);
    auto processor = std::make_unique<TidewellAudioProcessor> (server.getVersionFileUrl());
    processor->setRateAndBufferSizeDetails (sampleRate, blockSamples);
    processor->prepareToPlay (sampleRate, blockSamples);

    std::atomic<bool> running { true };
    long blocks = 0, hostRounds = 0;
    std::thread audio ([&] { blocks = playAudio (*processor, running); });
    std::thread host ([&] { hostRounds = automateAndSwapState (*processor, running); });

    // The editor, as the host opens it on the message thread. Opening the plug-in's window
    // starts the update check; the call is repeated here for editors that do not. Each tick
    // reads the display feed, paints the whole editor and dispatches pending messages, which
    // is also where the editor's own refresh timer runs.
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    processor->startUpdateCheck();

    juce::Image frame (juce::Image::ARGB, juce::jmax (1, editor->getWidth()), juce::jmax (1, editor->getHeight()), true);
    int ticks = 0;
    float feedSum = 0.0f;

    for (const auto end = std::chrono::steady_clock::now() + scenarioLength;
         std::chrono::steady_clock::now() < end || ticks < minimumEditorTicks; ++ticks)
    {
        feedSum += sampleDisplayFeed (*processor);

        {
            juce::Graphics g (frame);
            editor->paintEntireComponent (g, true);
        }

        while (juce::detail::dispatchNextMessageOnSystemQueue (true))
        {
        }

        std::this_thread::sleep_for (editorTickInterval);
    }

    running = false;
    audio.join();
    host.join();
    processor->editorBeingDeleted (editor.get()); // as the host's wrapper does
    editor.reset();

    EXPECT_TRUE (server.waitForRequests (1, 5000)) << "the update worker never reached the server";

    const auto destructionStart = std::chrono::steady_clock::now();
    processor.reset();
    EXPECT_LT (std::chrono::steady_clock::now() - destructionStart, destructionLimit);

    EXPECT_GT (blocks, 100);
    EXPECT_GT (hostRounds, 100);
    EXPECT_TRUE (std::isfinite (feedSum));
    std::cout << "blocks " << blocks << ", host rounds " << hostRounds << ", editor ticks " << ticks << '\n';
}
