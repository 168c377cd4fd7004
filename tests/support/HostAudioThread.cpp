/*
 * Plays a generated stereo signal through a plug-in on a thread of its own, block by block, and
 * records how the output behaves. The constructor starts the loop in run(), which fills a block,
 * lets the automation callback act, processes the block in place, then captures and checks the
 * result. Progress and findings are atomics, so another thread can wait on them or read them while
 * audio runs. The capture rings have no such protection and may be read only once stop() has
 * joined the thread.
 */
#include "tests/support/HostAudioThread.h"

#include "tests/support/HostSession.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace tidewell::host
{
namespace
{
/** The host's input: programme-like material whose level wanders slowly, and with hostile
    input on, stretches of what broken sources and other plug-ins hand over. */
class TestSignal
{
public:
    // The same seed, rate and block lengths give the same signal again.
    TestSignal (double sampleRateHz, bool hostile, std::int64_t seed)
        : rate (sampleRateHz), hostileInput (hostile), random (seed)
    {
        startStretch();
    }

    // Needs two channels. Both follow one oscillator, the second 0.7 radians ahead, so they are
    // related but not identical.
    void fill (juce::AudioBuffer<float>& block)
    {
        for (int i = 0; i < block.getNumSamples(); ++i)
        {
            if (--samplesLeftInStretch <= 0)
                startStretch();

            block.setSample (0, i, next (0.0));
            block.setSample (1, i, next (0.7));
            phase += juce::MathConstants<double>::twoPi * frequencyHz / rate;

            // A step of at most 0.25 dB either way. The index restarts with each block, so a block
            // shorter than 64 samples still takes one step and a 128-sample block takes two.
            if (i % 64 == 0)
                levelDb = juce::jlimit (-60.0, 0.0, levelDb + (random.nextDouble() - 0.5) * 0.5);
        }

        // Wrapped so that the phase keeps its precision however long the run lasts.
        phase = std::fmod (phase, juce::MathConstants<double>::twoPi);
    }

private:
    enum class Stretch
    {
        programme,
        silence,
        fullScaleSquare,
        dc,
        denormals,
        nonFinite
    };

    void startStretch()
    {
        // From 0.2 to 2 seconds: 9600 to 96000 samples at 48 kHz.
        samplesLeftInStretch = static_cast<int> (rate * (0.2 + 1.8 * random.nextDouble()));
        frequencyHz = 60.0 + random.nextDouble() * 1940.0;

        if (! hostileInput)
        {
            stretch = Stretch::programme;
            return;
        }

        // Out of 20 picks, 10 give programme, 3 silence, 2 squares, 2 DC, 1 denormals and 2
        // non-finite values.
        const auto pick = random.nextInt (20);
        stretch = pick < 10 ? Stretch::programme
            : pick < 13     ? Stretch::silence
            : pick < 15     ? Stretch::fullScaleSquare
            : pick < 17     ? Stretch::dc
            : pick < 18     ? Stretch::denormals
                            : Stretch::nonFinite;
    }

    float next (double phaseOffset)
    {
        const auto sine = static_cast<float> (std::sin (phase + phaseOffset));
        const auto level = juce::Decibels::decibelsToGain (static_cast<float> (levelDb));

        switch (stretch)
        {
            case Stretch::silence:
                return 0.0f;
            case Stretch::fullScaleSquare:
                return sine >= 0.0f ? 1.0f : -1.0f;
            // The wandering level itself, without the sine: a positive offset, equal in both
            // channels.
            case Stretch::dc:
                return level;
            case Stretch::denormals:
                // At most 64 times the smallest denormal, still far below the smallest normal
                // float.
                return sine * std::numeric_limits<float>::denorm_min() * 64.0f;
            case Stretch::nonFinite:
                // About one sample in a hundred is NaN or infinite, drawn separately for each
                // channel; the rest are programme, so the bad values arrive amid ordinary sound.
                if (random.nextInt (100) == 0)
                {
                    const float hostile[] = { std::numeric_limits<float>::quiet_NaN(),
                                              std::numeric_limits<float>::infinity(),
                                              -std::numeric_limits<float>::infinity() };
                    return hostile[random.nextInt (3)];
                }
                [[fallthrough]];
            case Stretch::programme:
                break;
        }

        // The weights add up to 1, so programme stays within full scale even at 0 dB.
        return level * (0.8f * sine + 0.2f * (2.0f * random.nextFloat() - 1.0f));
    }

    const double rate;
    const bool hostileInput;
    juce::Random random;
    Stretch stretch = Stretch::programme;
    int samplesLeftInStretch = 0;
    double frequencyHz = 220.0, phase = 0.0, levelDb = -18.0;
};
} // namespace

HostAudioThread::HostAudioThread (juce::AudioPluginInstance& pluginToPlay, Settings settingsToUse)
    : plugin (pluginToPlay),
      settings (std::move (settingsToUse)),
      transport (settings.tempoBpm > 0.0 ? settings.tempoBpm : 120.0),
      capturedInput (static_cast<size_t> (settings.captureSamples)),
      capturedOutput (static_cast<size_t> (settings.captureSamples))
{
    // Set before the thread exists, so the first block already sees it. At tempo 0 the transport
    // still gets a valid 120 but is never handed over.
    plugin.setPlayHead (settings.tempoBpm > 0.0 ? &transport : nullptr);
    thread = std::thread ([this] { run(); });
}

HostAudioThread::~HostAudioThread()
{
    stop();
}

// May be called more than once: after the first call the thread is no longer joinable, so the
// destructor's call does nothing.
void HostAudioThread::stop()
{
    keepRunning = false;

    if (thread.joinable())
    {
        // The join comes first because a block in progress may still be using the play head.
        thread.join();
        plugin.setPlayHead (nullptr);
    }
}

bool HostAudioThread::waitForBlocks (std::int64_t count, int timeoutMilliseconds)
{
    return waitFor (blocksProcessed, count, timeoutMilliseconds);
}

bool HostAudioThread::waitForSamples (std::int64_t count, int timeoutMilliseconds)
{
    return waitFor (samplesProcessed, count, timeoutMilliseconds);
}

// Counts from the moment of the call: with 100 blocks done and a count of 20, it waits for 120.
bool HostAudioThread::waitFor (const std::atomic<std::int64_t>& counter, std::int64_t count, int timeoutMilliseconds)
{
    const auto target = counter.load() + count;
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMilliseconds);

    while (counter.load() < target)
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;

        // Keeps the message loop running meanwhile, so the wait belongs on the message thread.
        pumpMessages (5);
    }

    return true;
}

void HostAudioThread::capture (const float* input, const float* output, int length) noexcept
{
    // Also keeps the modulo below from dividing by zero.
    if (capturedInput.empty())
        return;

    for (int i = 0; i < length; ++i)
    {
        capturedInput[captureWritePosition] = input[i];
        capturedOutput[captureWritePosition] = output[i];
        captureWritePosition = (captureWritePosition + 1) % capturedInput.size();
    }
}

// The write position is the oldest sample's place. After 6 samples in a ring of 4 it is 2, and
// reading from there gives samples 3, 4, 5, 6. A ring not yet filled once begins with zeros.
std::vector<float> HostAudioThread::inOrder (const std::vector<float>& ring) const
{
    std::vector<float> ordered (ring.begin() + static_cast<std::ptrdiff_t> (captureWritePosition), ring.end());
    ordered.insert (ordered.end(), ring.begin(), ring.begin() + static_cast<std::ptrdiff_t> (captureWritePosition));
    return ordered;
}

void HostAudioThread::run()
{
    using Clock = std::chrono::steady_clock;

    juce::Thread::setCurrentThreadName ("Host audio");
    juce::Random random (settings.seed);
    // Another seed than the block lengths use, so the two random sequences differ.
    TestSignal signal (settings.sampleRateHz, settings.hostileInput, settings.seed + 1);
    juce::AudioBuffer<float> buffer (2, settings.maximumBlockSize), input (2, settings.maximumBlockSize);
    juce::MidiBuffer midi;
    const auto start = Clock::now();

    while (keepRunning.load())
    {
        const auto length = settings.randomBlockLengths ? 1 + random.nextInt (settings.maximumBlockSize)
                                                        : settings.maximumBlockSize;
        // A view of the first samples of buffer, so a new length needs no new sample memory.
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, length);
        signal.fill (block);

        // Processing overwrites the block, so the input is kept aside for the capture.
        for (int channel = 0; channel < 2; ++channel)
            input.copyFrom (channel, 0, block, channel, 0, length);

        if (settings.beforeEachBlock)
            settings.beforeEachBlock (random);

        // The plug-in may have left events of its own in the buffer.
        midi.clear();
        plugin.processBlock (block, midi);
        // Only after processing, so the plug-in sees the position at which its block starts.
        transport.advance (length, settings.sampleRateHz);
        capture (input.getReadPointer (0), block.getReadPointer (0), length);

        // Checked before the counters move, so a thread that sees the new count also finds this
        // block's results.
        check (block);
        ++blocksProcessed;
        const auto played = samplesProcessed.fetch_add (length) + length;

        // Timed from the start of the run, not from the last block, so a late block is caught up
        // instead of shifting all later ones.
        if (settings.realTimePacing)
            std::this_thread::sleep_until (start + std::chrono::duration<double> (static_cast<double> (played) / settings.sampleRateHz));
    }
}

void HostAudioThread::check (const juce::AudioBuffer<float>& output) noexcept
{
    std::int64_t badSamples = 0;
    // Only the audio thread writes the peak, so loading it once and storing it at the end loses no
    // update.
    auto peak = peakOutput.load();

    for (int channel = 0; channel < output.getNumChannels(); ++channel)
    {
        const auto* out = output.getReadPointer (channel);

        for (int i = 0; i < output.getNumSamples(); ++i)
        {
            if (std::isfinite (out[i]))
                peak = std::max (peak, std::abs (out[i]));
            else
                ++badSamples; // the host's bypass included: it too leaves through the engine
        }
    }

    nonFiniteSamples += badSamples;
    peakOutput = peak;
}
} // namespace tidewell::host
