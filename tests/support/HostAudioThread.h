#pragma once

#include "support/SteadyTransport.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

namespace tidewell::host
{
/** A host's audio thread: plays a test signal through the plug-in block by block until
    stopped, and checks every sample that comes out. The plug-in must be prepared for the
    settings' rate and block size before the thread starts. */
class HostAudioThread
{
public:
    struct Settings
    {
        Settings (double rateHz, int maximumBlock) : sampleRateHz (rateHz), maximumBlockSize (maximumBlock) {}

        /** Every block a new length from 1 to the maximum, as hosts with split or looped
            buffers deliver them. */
        Settings& withRandomBlockLengths()
        {
            randomBlockLengths = true;
            return *this;
        }

        /** Blocks as fast as the plug-in takes them instead of at a sound card's pace. */
        Settings& asFastAsPossible()
        {
            realTimePacing = false;
            return *this;
        }

        /** Mixes in stretches of NaN, infinity, denormals, DC, full-scale squares and silence. */
        Settings& withHostileInput()
        {
            hostileInput = true;
            return *this;
        }

        /** Transport tempo; 0 plays without a play head, as a host that is stopped. */
        Settings& withTempo (double bpm)
        {
            tempoBpm = bpm;
            return *this;
        }

        Settings& withSeed (std::int64_t newSeed)
        {
            seed = newSeed;
            return *this;
        }

        /** Keeps the latest left-channel input and output samples. */
        Settings& capturing (int samples)
        {
            captureSamples = samples;
            return *this;
        }

        /** Runs on the audio thread before each block, as a host delivering automation. */
        Settings& automating (std::function<void (juce::Random&)> automation)
        {
            beforeEachBlock = std::move (automation);
            return *this;
        }

        double sampleRateHz;
        int maximumBlockSize;
        bool randomBlockLengths = false;
        bool realTimePacing = true;
        bool hostileInput = false;
        double tempoBpm = 120.0;
        std::int64_t seed = 1;
        int captureSamples = 0;
        std::function<void (juce::Random&)> beforeEachBlock;
    };

    HostAudioThread (juce::AudioPluginInstance& plugin, Settings settings);
    ~HostAudioThread();

    /** Ends the thread after the block in progress and gives the plug-in its play head back. */
    void stop();

    /** Waits, running the message loop, until this many more blocks have gone through.
        False when the audio thread did not get there within the time allowed. */
    bool waitForBlocks (std::int64_t count, int timeoutMilliseconds = 60000);
    bool waitForSamples (std::int64_t count, int timeoutMilliseconds = 60000);

    std::int64_t getBlocksProcessed() const noexcept { return blocksProcessed.load(); }
    std::int64_t getSamplesProcessed() const noexcept { return samplesProcessed.load(); }

    /** NaN or infinite output samples the plug-in made. While the host's bypass is on, the
        input comes back as it went in, NaN included; such samples are not counted. */
    std::int64_t getNonFiniteSamples() const noexcept { return nonFiniteSamples.load(); }

    /** The largest magnitude of a finite output sample so far. */
    float getPeakOutput() const noexcept { return peakOutput.load(); }

    /** The latest captured left-channel samples, oldest first; read them after stop(). */
    std::vector<float> getCapturedInput() const { return inOrder (capturedInput); }
    std::vector<float> getCapturedOutput() const { return inOrder (capturedOutput); }

private:
    void run();
    static bool waitFor (const std::atomic<std::int64_t>& counter, std::int64_t count, int timeoutMilliseconds);
    void capture (const float* input, const float* output, int length) noexcept;
    void check (const juce::AudioBuffer<float>& output) noexcept;
    std::vector<float> inOrder (const std::vector<float>& ring) const;

    juce::AudioPluginInstance& plugin;
    const Settings settings;
    tidewell::test::SteadyTransport transport;

    std::atomic<bool> keepRunning { true };
    std::atomic<std::int64_t> blocksProcessed { 0 }, samplesProcessed { 0 }, nonFiniteSamples { 0 };
    std::atomic<float> peakOutput { 0.0f };
    std::vector<float> capturedInput, capturedOutput;
    size_t captureWritePosition = 0;
    std::thread thread;

    JUCE_DECLARE_NON_COPYABLE (HostAudioThread)
};
} // namespace tidewell::host
