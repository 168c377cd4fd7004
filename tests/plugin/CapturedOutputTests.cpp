// The output at 48 kHz in 512-sample blocks, held to what the plug-in gave before its engine
// worked on blocks of its own length: the same samples, each leaving at the reported latency.
#include "tests/support/ProcessorTestSupport.h"
#include "tests/support/RiderMaterial.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <span>

namespace
{
using namespace tidewell::test;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr double seconds = 3.0;
/** The samples compared: all that the longest latency leaves of the material. */
constexpr int comparedSamples = static_cast<int> (sampleRate * seconds) - 984;

/** FNV-1a over the bit patterns of both channels' samples from the reported latency on. */
std::uint64_t outputHash (const juce::AudioBuffer<float>& output, int latency)
{
    std::uint64_t hash = 14695981039346656037ull;

    for (int ch = 0; ch < 2; ++ch)
    {
        for (const auto sample : std::span (output.getReadPointer (ch, latency), comparedSamples))
        {
            std::uint32_t bits = 0;
            std::memcpy (&bits, &sample, sizeof (bits));

            for (int byte = 0; byte < 4; ++byte)
                hash = (hash ^ ((bits >> (8 * byte)) & 0xffu)) * 1099511628211ull;
        }
    }

    return hash;
}

std::uint64_t renderHash (std::span<const std::pair<const char*, float>> settings, bool playing)
{
    TidewellAudioProcessor processor;
    prepare (processor, sampleRate, blockSize);

    for (const auto& [id, value] : settings)
        setParameter (processor, id, value);

    SteadyTransport transport (120.0, processor.getLatencySamples(), sampleRate);
    const auto output = run (processor, burstsWithLevelJumps (sampleRate, seconds), { blockSize }, playing ? &transport : nullptr);
    return outputHash (output, processor.getLatencySamples());
}
} // namespace

/** Captured from the plug-in before its engine block was fixed; a change here changes the
    sound of saved projects. */
TEST (CapturedOutput, FortyEightKilohertzIn512SampleBlocksSoundsAsItAlwaysHas)
{
    const struct
    {
        const char* name;
        std::span<const std::pair<const char*, float>> settings;
        bool playing;
        std::uint64_t hash;
    } cases[] = {
        { "riding hard, on the beat", ridingHard, true, 0x92580821e56e8131ull },
        { "riding hard, no transport", ridingHard, false, 0x73d7a2b537d704f7ull },
        { "costliest, on the beat", costliest, true, 0x51d41fa7e9f7ea79ull },
    };

    for (const auto& c : cases)
        EXPECT_EQ (renderHash (c.settings, c.playing), c.hash) << c.name << ": 0x" << std::hex << renderHash (c.settings, c.playing);
}
