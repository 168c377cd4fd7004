// tidewell-render's finishing stages at 48 kHz stereo: the true-peak limiter alone, on material
// it leaves alone and on material it must limit all the time, the second pass's whole
// work per block (gain, limiter, loudness and true-peak measuring of the result, dither), and
// what the plug-in pass adds to foresee the limiter (the forecast, fed the leveled meter's peaks).
// The "xRealTime" counter is seconds of audio processed per second of CPU time.
#include "finishing/LimitingForecast.h"
#include "finishing/LoudnessMeter.h"
#include "finishing/TpdfDither.h"
#include "finishing/TruePeakLimiter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
using namespace tidewell::render;

constexpr double sampleRate = 48000.0;
constexpr int channels = 2, sourceFrames = 48000;

/** Drum-like noise bursts at the given peak level. */
std::vector<float> bursts (float level)
{
    std::vector<float> source (static_cast<std::size_t> (channels * sourceFrames));
    std::mt19937 random (1);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);

    for (int i = 0; i < sourceFrames; ++i)
        for (int ch = 0; ch < channels; ++ch)
            source[static_cast<std::size_t> (i * channels + ch)] = level * noise (random) * std::exp (-static_cast<float> (i % 6000) / 1440.0f);

    return source;
}

/** The next block of the source, scaled by gain, into the two channels, wrapping at its end. */
void nextBlock (const std::vector<float>& source, int& position, int blockFrames, float gain, std::vector<float>& left, std::vector<float>& right)
{
    if (position + blockFrames > sourceFrames)
        position = 0;

    for (int i = 0; i < blockFrames; ++i)
    {
        left[static_cast<std::size_t> (i)] = gain * source[static_cast<std::size_t> ((position + i) * channels)];
        right[static_cast<std::size_t> (i)] = gain * source[static_cast<std::size_t> ((position + i) * channels + 1)];
    }

    position += blockFrames;
}

void reportSpeed (benchmark::State& state, int blockFrames)
{
    const auto audioSeconds = static_cast<double> (state.iterations()) * blockFrames / sampleRate;
    state.counters["xRealTime"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate);
}

void limiterAlone (benchmark::State& state, float level)
{
    const auto blockFrames = static_cast<int> (state.range (0));
    const auto source = bursts (level);
    TruePeakLimiter::Settings settings;
    settings.maxBlockFrames = blockFrames;
    TruePeakLimiter limiter;
    limiter.prepare (settings);

    std::vector<float> left (static_cast<std::size_t> (blockFrames)), right (left);
    float* planar[] = { left.data(), right.data() };
    int position = 0;

    for (auto _ : state)
    {
        nextBlock (source, position, blockFrames, 1.0f, left, right);
        limiter.process (planar, blockFrames);
        benchmark::DoNotOptimize (left.data());
    }

    reportSpeed (state, blockFrames);
}

void secondPass (benchmark::State& state)
{
    const auto blockFrames = static_cast<int> (state.range (0));
    const auto source = bursts (1.0f);
    TruePeakLimiter::Settings settings;
    settings.maxBlockFrames = blockFrames;
    TruePeakLimiter limiter;
    limiter.prepare (settings);
    LoudnessMeter meter (channels, sampleRate, LoudnessMeter::peaksForFinishing (sampleRate));
    TpdfDither dither (16);
    const auto gain = std::pow (10.0f, 6.0f / 20.0f);

    std::vector<float> left (static_cast<std::size_t> (blockFrames)), right (left), interleaved (static_cast<std::size_t> (blockFrames * channels));
    float* planar[] = { left.data(), right.data() };
    int position = 0;

    for (auto _ : state)
    {
        nextBlock (source, position, blockFrames, gain, left, right);

        limiter.process (planar, blockFrames);

        for (int i = 0; i < blockFrames; ++i)
        {
            interleaved[static_cast<std::size_t> (2 * i)] = left[static_cast<std::size_t> (i)];
            interleaved[static_cast<std::size_t> (2 * i + 1)] = right[static_cast<std::size_t> (i)];
        }

        dither.apply (interleaved.data(), blockFrames * channels);
        meter.add (interleaved.data(), blockFrames);
    }

    reportSpeed (state, blockFrames);
}
void forecast (benchmark::State& state)
{
    const auto blockFrames = static_cast<int> (state.range (0));
    const auto source = bursts (1.0f);
    std::vector<float> peaks (static_cast<std::size_t> (blockFrames), 0.5f);
    LimitingForecast forecast (channels, sampleRate);
    int position = 0;

    for (auto _ : state)
    {
        if (position + blockFrames > sourceFrames)
            position = 0;

        forecast.add (source.data() + position * channels, peaks.data(), blockFrames);
        position += blockFrames;
    }

    benchmark::DoNotOptimize (forecast.loudnessChangeLu (6.0, -1.0));
    reportSpeed (state, blockFrames);
}
} // namespace

BENCHMARK_CAPTURE (limiterAlone, underTheCeiling, 0.5f)->Arg (512)->Arg (4096)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (limiterAlone, limitingAllTheTime, 4.0f)->Arg (512)->Arg (4096)->Unit (benchmark::kMicrosecond);
BENCHMARK (secondPass)->Arg (4096)->Unit (benchmark::kMicrosecond);
BENCHMARK (forecast)->Arg (4096)->Unit (benchmark::kMicrosecond);
