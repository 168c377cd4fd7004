// Fuzzer-chosen settings, sample rates, block lengths, transports and hostile audio: every
// output sample is finite and within the output limit, and the reported latency is the
// engine's for the sample rate.

#include "engine/LevelingEngine.h"
#include "engine/OutputStage.h"
#include "plugin/TidewellAudioProcessor.h"
#include "tests/fuzz/FuzzSupport.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace
{
constexpr int minimumSampleRateHz = 8000;
constexpr int maximumSampleRateHz = 384000;
constexpr int maximumBlockSamples = 4096;
// 24 blocks of 4096 would be 98304 samples, so with long blocks the sample budget below ends the
// run first, during the sixth block.
constexpr int maximumBlocksPerInput = 24;
// Keep one input well inside the time limit: the engine works on blocks of a fixed length
// of time, so the samples bound the work.
constexpr int maximumSamplesPerInput = 24000;

/** A host transport that may or may not know where it is and how fast it plays. */
struct FuzzTransport final : public juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        // Fields not set here stay empty, which is how a host says it doesn't know them. Position
        // and tempo are chosen separately, so one can be present without the other.
        PositionInfo info;

        if (hasPosition)
            info.setPpqPosition (quarterNotes);

        if (hasTempo)
            info.setBpm (bpm);

        info.setIsPlaying (hasTempo); // a tempo runs the position on within the block

        return info;
    }

    bool hasPosition = false;
    bool hasTempo = false;
    double quarterNotes = 0.0;
    double bpm = 120.0;
};

enum class Signal
{
    silence,
    dc,
    square,
    denormals,
    notANumber,
    positiveInfinity,
    negativeInfinity,
    mixedSpecials,
    raw,
    // ConsumeEnum draws from 0 to kMaxValue, so it must name the last signal and the values must
    // stay consecutive from 0.
    kMaxValue = raw
};

float specialValue (FuzzedDataProvider& input)
{
    switch (input.ConsumeIntegralInRange (0, 4))
    {
        case 0: return std::numeric_limits<float>::quiet_NaN();
        case 1: return std::numeric_limits<float>::infinity();
        case 2: return -std::numeric_limits<float>::infinity();
        // The product stays denormal even at 1000, since the smallest normal float is 2^23 times
        // denorm_min.
        case 3: return std::numeric_limits<float>::denorm_min() * static_cast<float> (input.ConsumeIntegralInRange (1, 1000));
        default: return input.ConsumeBool() ? 1.0f : -1.0f;
    }
}

/** Fills both channels with one of the signals hosts and broken plug-ins upstream produce. */
void fillBlock (juce::AudioBuffer<float>& buffer, FuzzedDataProvider& input)
{
    const auto signal = input.ConsumeEnum<Signal>();
    const auto level = input.ConsumeFloatingPointInRange (-1.0f, 1.0f);
    // At least 2, because the square wave divides by period / 2, which would be zero for a period
    // of 1.
    const auto period = input.ConsumeIntegralInRange (2, 2000);

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        auto* samples = buffer.getWritePointer (ch);

        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            switch (signal)
            {
                case Signal::silence: samples[i] = 0.0f; break;
                case Signal::dc: samples[i] = level; break;
                // The half cycle is rounded down, so a period of 5 repeats after 4 samples. The
                // index restarts with the block, so the wave does too, at +1.
                case Signal::square: samples[i] = (i / (period / 2)) % 2 == 0 ? 1.0f : -1.0f; break;
                case Signal::denormals: samples[i] = std::numeric_limits<float>::denorm_min() * static_cast<float> (i % 7 + 1); break;
                case Signal::notANumber: samples[i] = std::numeric_limits<float>::quiet_NaN(); break;
                case Signal::positiveInfinity: samples[i] = std::numeric_limits<float>::infinity(); break;
                case Signal::negativeInfinity: samples[i] = -std::numeric_limits<float>::infinity(); break;
                case Signal::mixedSpecials: samples[i] = i % period == 0 ? specialValue (input) : level; break;
                // Each sample uses up fuzzer bytes. Once they run out, the provider returns the
                // low end of the range, so the remaining samples are -1.
                case Signal::raw: samples[i] = input.ConsumeFloatingPointInRange (-1.0f, 1.0f); break;
            }
        }
    }
}

/** Parameter values the fuzzer picks, with the ends of the range as likely as the middle. */
void setParameters (TidewellAudioProcessor& processor, FuzzedDataProvider& input, int count)
{
    const auto& parameters = processor.getParameters();

    // A parameter can be picked more than once, and later values replace earlier ones. The loop
    // stops when the bytes run out, leaving the other parameters as they were.
    for (int i = 0; i < count && input.remaining_bytes() > 0; ++i)
    {
        auto* parameter = parameters[input.ConsumeIntegralInRange (0, parameters.size() - 1)];
        // Values 2 and 3 both fall through to the free choice, so each end of the range gets a
        // quarter of the picks.
        const auto choice = input.ConsumeIntegralInRange (0, 3);
        const auto value = choice == 0 ? 0.0f : choice == 1 ? 1.0f
                                                            : input.ConsumeFloatingPointInRange (0.0f, 1.0f);
        parameter->setValueNotifyingHost (value);
    }
}

void checkOutput (const juce::AudioBuffer<float>& buffer)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        const auto* samples = buffer.getReadPointer (ch);

        // A NaN would fail the limit comparison as well, as comparisons with NaN are false.
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            TIDEWELL_FUZZ_CHECK (std::isfinite (samples[i]) && std::abs (samples[i]) <= tidewell::OutputStage::outputLimit);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    tidewell::fuzz::initialiseFuzzingProcess();
    FuzzedDataProvider input (data, size);

    TidewellAudioProcessor processor;
    FuzzTransport transport;
    processor.setPlayHead (&transport);

    const auto sampleRate = static_cast<double> (input.ConsumeIntegralInRange (minimumSampleRateHz, maximumSampleRateHz));
    const auto preparedBlock = input.ConsumeIntegralInRange (1, maximumBlockSamples);
    transport.hasPosition = input.ConsumeBool();
    transport.hasTempo = input.ConsumeBool();
    transport.bpm = input.ConsumeFloatingPointInRange (1.0, 999.0);
    transport.quarterNotes = input.ConsumeFloatingPointInRange (-16.0, 1.0e6);

    // Set before prepareToPlay, so preparation already runs with the chosen values. Because picks
    // can repeat, some parameters may keep their defaults.
    setParameters (processor, input, processor.getParameters().size());

    processor.prepareToPlay (sampleRate, preparedBlock);
    TIDEWELL_FUZZ_CHECK (processor.getLatencySamples() == tidewell::LevelingEngine::latencySamplesFor (sampleRate));

    juce::AudioBuffer<float> buffer (2, maximumBlockSamples);
    juce::MidiBuffer midi;
    int samplesLeft = maximumSamplesPerInput;

    for (int block = 0; block < maximumBlocksPerInput && samplesLeft > 0 && input.remaining_bytes() > 0; ++block)
    {
        // The length is drawn without regard to preparedBlock, so the processor must also cope
        // with blocks longer than it was prepared for.
        const auto length = input.ConsumeIntegralInRange (1, std::min (maximumBlockSamples, samplesLeft));
        samplesLeft -= length;

        // The last argument avoids reallocating when the buffer shrinks or grows within its first
        // size. Old samples are neither kept in order nor cleared, so fillBlock has to write the
        // whole block.
        buffer.setSize (2, length, false, false, true);
        fillBlock (buffer, input);
        setParameters (processor, input, input.ConsumeIntegralInRange (0, 4));

        processor.processBlock (buffer, midi);
        checkOutput (buffer);

        // Moves the transport on by the block's duration in quarter notes: 24000 samples at 48000
        // Hz and 120 bpm are half a second, so 1. Without a tempo the transport reports that it is
        // stopped, and the position stands still.
        if (transport.hasTempo)
            transport.quarterNotes += length * transport.bpm / (60.0 * sampleRate);
    }

    return 0;
}
