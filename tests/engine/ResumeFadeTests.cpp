#include "engine/BypassFade.h"
#include "engine/LevelingEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

using namespace tidewell;

namespace
{
constexpr double sampleRateHz = 48000.0;

std::vector<float> tone (int samples, int from)
{
    std::vector<float> signal (static_cast<std::size_t> (samples));

    for (int i = 0; i < samples; ++i)
        signal[static_cast<std::size_t> (i)] = 0.5f * static_cast<float> (std::sin (2.0 * std::numbers::pi * 220.0 * (from + i) / sampleRateHz));

    return signal;
}

/** The signal through the engine in blocks of blockSize; the left channel out. */
std::vector<float> run (LevelingEngine& engine, const std::vector<float>& input, int blockSize)
{
    std::vector<float> output;
    EngineParameters parameters;

    for (std::size_t start = 0; start < input.size(); start += static_cast<std::size_t> (blockSize))
    {
        const auto count = static_cast<int> (std::min (input.size() - start, static_cast<std::size_t> (blockSize)));
        juce::AudioBuffer<float> buffer (2, count);

        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::copy (buffer.getWritePointer (ch), input.data() + start, count);

        engine.process (buffer, parameters, {});
        output.insert (output.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + count);
    }

    return output;
}
} // namespace

/** Prepared again and told to fade in, the engine gives what a fresh engine gives for the same
    input, silent for the latency and then faded in over the bypass fade's time with the
    smoothstep shape, on the same samples at every host block length. */
TEST (ResumeFade, RestartedOutputIsAFreshEnginesFadedInAfterTheLatency)
{
    const auto before = tone (48000, 0), after = tone (24000, 48000);

    LevelingEngine fresh;
    fresh.prepare (sampleRateHz, nullptr, 0);
    const auto unfaded = run (fresh, after, 512);
    const auto latency = fresh.getLatencySamples();
    const auto fadeSamples = static_cast<int> (std::lround (sampleRateHz * BypassFade::fadeSeconds));

    for (const auto blockSize : { 64, 333, 512, 2048 })
    {
        SCOPED_TRACE (blockSize);
        LevelingEngine engine;
        engine.prepare (sampleRateHz, nullptr, 0);
        run (engine, before, blockSize);
        engine.prepare (sampleRateHz, nullptr, 0);
        engine.fadeInAfterRestart();
        const auto restarted = run (engine, after, blockSize);

        ASSERT_EQ (restarted.size(), unfaded.size());

        for (int n = 0; n < static_cast<int> (restarted.size()); ++n)
        {
            const auto t = std::clamp (static_cast<double> (n - latency + 1) / fadeSamples, 0.0, 1.0);
            const auto gain = n < latency ? 0.0 : t * t * (3.0 - 2.0 * t);
            ASSERT_NEAR (restarted[static_cast<std::size_t> (n)], gain * static_cast<double> (unfaded[static_cast<std::size_t> (n)]), 1.0e-6) << n;
        }
    }
}

/** Without the call, a prepare starts as the first one does: no fade. */
TEST (ResumeFade, APrepareAloneDoesNotFade)
{
    const auto input = tone (24000, 0);
    LevelingEngine fresh, preparedTwice;
    fresh.prepare (sampleRateHz, nullptr, 0);
    preparedTwice.prepare (sampleRateHz, nullptr, 0);
    run (preparedTwice, input, 512);
    preparedTwice.prepare (sampleRateHz, nullptr, 0);

    EXPECT_EQ (run (preparedTwice, input, 512), run (fresh, input, 512));
}
