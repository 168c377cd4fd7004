// The values a host shows for the plug-in's parameters come from the plug-in: an LV2 host
// learns a property's value only from the patch:Set messages on the plug-in's notify port.
// After instantiation, a state restore, a preset and a host's patch:Get, every value is sent.
#include "LilvHost.h"
#include "ReferenceParameters.h"
#include "tests/support/ShippedPresets.h"

#include <gtest/gtest.h>

#include <string>

using namespace tidewell::lv2test;

namespace
{
constexpr double sampleRateHz = 48000.0;
constexpr int blockSize = 512;

std::map<std::string, float> announcedAfterOneRun (PluginInstance& plugin)
{
    plugin.process (noise (blockSize, 7), blockSize);
    return plugin.announcedValues();
}

std::map<std::string, float> defaults()
{
    std::map<std::string, float> values;

    for (const auto& parameter : referenceParameters)
        values[parameter.id] = parameter.defaultValue;

    return values;
}

std::map<std::string, float> asNumbers (const std::map<std::string, std::string>& stored)
{
    std::map<std::string, float> values;

    for (const auto& [id, text] : stored)
        values[id] = std::stof (text);

    return values;
}

/** Every parameter of the plug-in, each at the value expected of it. */
void expectEveryValue (const std::map<std::string, float>& announced, const std::map<std::string, float>& expected)
{
    ASSERT_EQ (announced.size(), referenceParameters.size());

    for (const auto& parameter : referenceParameters)
    {
        ASSERT_TRUE (announced.contains (parameter.id)) << parameter.id;
        EXPECT_NEAR (announced.at (parameter.id), expected.at (parameter.id), 1.0e-6f) << parameter.id;
    }
}
} // namespace

TEST (Lv2AnnouncedValues, EveryValueIsSentAfterInstantiationAndOnlyThen)
{
    PluginInstance plugin (sampleRateHz, blockSize);
    expectEveryValue (announcedAfterOneRun (plugin), defaults());
    EXPECT_TRUE (announcedAfterOneRun (plugin).empty()) << "nothing changed, nothing asked";
}

TEST (Lv2AnnouncedValues, EveryValueIsSentAfterAStateRestore)
{
    PluginInstance saved (sampleRateHz, blockSize);
    saved.setParameter ("level", 0.7f);
    saved.setParameter ("mix", 0.8f);
    saved.setParameter ("dualRadioID", 1.0f);
    saved.setParameter ("fractionRadioID", 0.0f);
    announcedAfterOneRun (saved);
    const auto blob = saved.savedBlob();

    PluginInstance restored (sampleRateHz, blockSize);
    announcedAfterOneRun (restored);
    ASSERT_EQ (restored.restoreBlob (blob), LV2_STATE_SUCCESS);
    expectEveryValue (announcedAfterOneRun (restored), asNumbers (parameterValuesIn (blob)));

    // Restoring the state it already holds changes nothing, and the host still hears it all.
    ASSERT_EQ (restored.restoreBlob (blob), LV2_STATE_SUCCESS);
    expectEveryValue (announcedAfterOneRun (restored), asNumbers (parameterValuesIn (blob)));
}

TEST (Lv2AnnouncedValues, EveryValueIsSentAfterAPreset)
{
    auto& host = HostWorld::get();

    for (const auto& preset : tidewell::test::shippedPresets (TIDEWELL_PRESETS_DIR))
    {
        SCOPED_TRACE (preset.name);
        const auto* uri = host.node (std::string (TIDEWELL_LV2_URI) + ":preset-" + preset.name);
        lilv_world_load_resource (host.world(), uri);
        auto* state = lilv_state_new_from_world (host.world(), host.urids().mapFeature(), uri);
        ASSERT_NE (state, nullptr);

        PluginInstance plugin (sampleRateHz, blockSize);
        announcedAfterOneRun (plugin);
        plugin.restoreState (*state);
        lilv_state_free (state);

        std::map<std::string, float> expected (preset.values.begin(), preset.values.end());
        expectEveryValue (announcedAfterOneRun (plugin), expected);
    }
}

TEST (Lv2AnnouncedValues, EveryValueIsSentWhenTheHostAsks)
{
    PluginInstance plugin (sampleRateHz, blockSize);
    plugin.setParameter ("threshold", 0.3f);
    announcedAfterOneRun (plugin);
    announcedAfterOneRun (plugin);

    plugin.askForEveryValue();
    auto expected = defaults();
    expected["threshold"] = 0.3f;
    expectEveryValue (announcedAfterOneRun (plugin), expected);
}
