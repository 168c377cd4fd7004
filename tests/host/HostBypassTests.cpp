#include "tests/support/HostSession.h"

#include "tests/support/ClickMetric.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>

// A/B-ing with bypass is the first thing users do with a level rider: switching must not click.

using namespace tidewell::host;

namespace
{
constexpr double sampleRateHz = 48000.0;
constexpr int blockSize = 512;
constexpr int blocksBetweenToggles = 28;
constexpr int toggles = 16;
constexpr double toneHz = 220.0;
constexpr float toneLevel = 0.2f;

enum class BypassKind
{
    own,
    host
};

/** The tone through the plug-in with +12 dB of makeup, bypass toggled every 28 blocks. */
std::vector<float> toneWithBypassToggles (juce::AudioPluginInstance& plugin, BypassKind kind)
{
    auto* bypass = kind == BypassKind::own ? parameterNamed (plugin, "Bypass") : plugin.getBypassParameter();
    auto* makeup = parameterNamed (plugin, "Makeup Gain");
    EXPECT_NE (bypass, nullptr);
    EXPECT_NE (makeup, nullptr);

    if (bypass == nullptr || makeup == nullptr)
        return {};

    makeup->setValueNotifyingHost (0.8f);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    std::vector<float> output;

    for (int block = 0; block < (toggles + 1) * blocksBetweenToggles; ++block)
    {
        bypass->setValueNotifyingHost ((block / blocksBetweenToggles) % 2 == 1 ? 1.0f : 0.0f);

        for (int i = 0; i < blockSize; ++i)
        {
            const auto n = block * blockSize + i;
            const auto x = toneLevel * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * toneHz * n / sampleRateHz));
            buffer.setSample (0, i, x);
            buffer.setSample (1, i, x);
        }

        plugin.processBlock (buffer, midi);
        output.insert (output.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
    }

    return output;
}
} // namespace

/** Toggling either bypass on a tone with makeup gain fades between the two levels: the
    largest sample-to-sample step stays within 1.5 times the tone's own steepest slope at the
    louder level, and no frame carries a click above 2 kHz. */
TEST (HostBypass, TogglingEitherBypassDoesNotClick)
{
    for (const auto kind : { BypassKind::own, BypassKind::host })
    {
        const auto* name = kind == BypassKind::own ? "plug-in's Bypass" : "host's bypass";
        juce::String error;
        auto plugin = loadBuiltPlugin (sampleRateHz, blockSize, error);
        ASSERT_NE (plugin, nullptr) << error;
        plugin->prepareToPlay (sampleRateHz, blockSize);

        const auto output = toneWithBypassToggles (*plugin, kind);
        plugin->releaseResources();
        ASSERT_FALSE (output.empty());
        const auto start = plugin->getLatencySamples() + blockSize;
        auto peak = 0.0f, largestStep = 0.0f;

        for (auto i = static_cast<std::size_t> (start); i < output.size(); ++i)
        {
            peak = std::max (peak, std::abs (output[i]));
            largestStep = std::max (largestStep, std::abs (output[i] - output[i - 1]));
        }

        const auto steepestSlope = peak * static_cast<float> (2.0 * juce::MathConstants<double>::pi * toneHz / sampleRateHz);
        const auto clickDb = tidewell::test::worstHighBandShareDb (output.data(), static_cast<int> (output.size()), sampleRateHz, start);
        std::cout << name << ": largest step " << largestStep / steepestSlope << " times the tone's steepest slope, worst frame above 2 kHz "
                  << clickDb << " dB\n";

        EXPECT_GT (peak, 3.0f * toneLevel) << name << ": the makeup really lifts the tone";
        EXPECT_LE (largestStep, 1.5f * steepestSlope) << name;
        EXPECT_LE (clickDb, -50.0f) << name;
    }
}
