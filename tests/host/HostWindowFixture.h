#pragma once

#include "tests/support/HostSession.h"
#include "tests/support/XDisplaySetup.h"

#include <gtest/gtest.h>

namespace tidewell::host
{
/** A plug-in loaded from the built bundle and prepared, in a process with an X display,
    ready for a test to play audio through it and open its editor in a real window. */
class HostedPluginSession : public testing::Test
{
protected:
    static constexpr double sampleRateHz = 48000.0;
    static constexpr int blockSize = 256;

    void SetUp() override
    {
        ASSERT_TRUE (canOpenXDisplay()) << "no X display; run the test through tests/host/run-in-session.sh";

        juce::String error;
        plugin = loadBuiltPlugin (sampleRateHz, blockSize, error);
        ASSERT_NE (plugin, nullptr) << error;
        plugin->prepareToPlay (sampleRateHz, blockSize);
    }

    void TearDown() override
    {
        if (plugin != nullptr)
            plugin->releaseResources();

        plugin.reset();
        pumpMessages (20);
    }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
};
} // namespace tidewell::host
