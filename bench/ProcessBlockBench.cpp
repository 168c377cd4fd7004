// processBlock at 48 kHz stereo, at the default settings and at the costliest ones, for
// host block lengths from a single sample up; at the defaults for hosts that prepare a
// long block but split it into short ones (at automation points, loop ends); and at the
// defaults at other sample rates, where the carrier has more taps. The engine
// works on blocks of its own length whatever the host sends, so the cost per audio second
// should hardly depend on the host's. The "xRealTime" counter is seconds of audio processed
// per second of CPU time.
#include "plugin/ParameterIDs.h"
#include "plugin/TidewellAudioProcessor.h"
#include "support/SteadyTransport.h"

#include <benchmark/benchmark.h>

#include <random>

namespace
{
constexpr double referenceRate = 48000.0;

void run (benchmark::State& state, bool costliest, int preparedSize, int blockSize, double sampleRate = referenceRate)
{
    TidewellAudioProcessor processor;
    processor.setRateAndBufferSizeDetails (sampleRate, preparedSize);
    processor.prepareToPlay (sampleRate, preparedSize);
    tidewell::test::SteadyTransport transport;
    processor.setPlayHead (&transport);

    if (costliest)
    {
        // Measured control by control: the longest envelope lag, a window restart every 33
        // samples, transient restarts at the lowest transient threshold (the most transients)
        // and DePump at its highest threshold, with the swell on the transport's beat as by
        // default. No other control moves the cost by more than the run-to-run spread.
        const std::pair<const char*, float> settings[] = { { tidewell::ParamIDs::envelopeLag, 1.0f },
                                                           { tidewell::ParamIDs::threshRes, 1.0f },
                                                           { tidewell::ParamIDs::transEmph, 1.0f },
                                                           { tidewell::ParamIDs::transThresh, 0.0f },
                                                           { tidewell::ParamIDs::depump, 1.0f } };

        for (const auto& [id, value] : settings)
            processor.parameters.getParameter (id)->setValueNotifyingHost (value);
    }

    // Drum-like noise bursts, fresh for every block so that the signal never fades away.
    juce::AudioBuffer<float> source (2, 48000), buffer (2, blockSize);
    std::mt19937 random (1);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < source.getNumSamples(); ++i)
            source.setSample (ch, i, noise (random) * std::exp (-static_cast<float> (i % 6000) / 1440.0f));

    juce::MidiBuffer midi;
    int position = 0;

    for (auto _ : state)
    {
        if (position + blockSize > source.getNumSamples())
            position = 0;

        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, source, ch, position, blockSize);

        processor.processBlock (buffer, midi);
        benchmark::ClobberMemory();
        position += blockSize;
        transport.advance (blockSize, sampleRate);
    }

    const auto audioSeconds = static_cast<double> (state.iterations()) * blockSize / sampleRate;
    state.counters["xRealTime"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate);
}

void processBlock (benchmark::State& state, bool costliest)
{
    const auto blockSize = static_cast<int> (state.range (0));
    run (state, costliest, blockSize, blockSize);
}

/** Arguments: the sample rate in Hz, then the block length. */
void atSampleRate (benchmark::State& state)
{
    const auto blockSize = static_cast<int> (state.range (1));
    run (state, false, blockSize, blockSize, static_cast<double> (state.range (0)));
}

/** Arguments: the prepared block length, then the length of every block the host sends. */
void splitBlocks (benchmark::State& state)
{
    run (state, false, static_cast<int> (state.range (0)), static_cast<int> (state.range (1)));
}
} // namespace

BENCHMARK_CAPTURE (processBlock, defaults, false)->Arg (1)->Arg (8)->Arg (64)->Arg (512)->Arg (2048)->Arg (4096)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (processBlock, costliest, true)->Arg (1)->Arg (8)->Arg (64)->Arg (512)->Arg (2048)->Arg (4096)->Unit (benchmark::kMicrosecond);
BENCHMARK (splitBlocks)->Args ({ 2048, 32 })->Args ({ 2048, 8 })->Args ({ 4096, 1 })->Unit (benchmark::kMicrosecond);
BENCHMARK (atSampleRate)->Args ({ 44100, 512 })->Args ({ 96000, 512 })->Args ({ 192000, 512 })->Unit (benchmark::kMicrosecond);
