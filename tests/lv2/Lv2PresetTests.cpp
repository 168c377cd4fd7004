// The presets the LV2 bundle carries, applied as LV2 hosts apply one: lilv loads the preset
// from the bundle's description and restores it into a running instance, whose state then
// holds every value of the preset file in presets/.
#include "LilvHost.h"
#include "ReferenceParameters.h"
#include "tests/support/ShippedPresets.h"

#include <lv2/presets/presets.h>

#include <gtest/gtest.h>

using namespace tidewell::lv2test;

namespace
{
constexpr double sampleRateHz = 48000.0;
constexpr int blockSize = 512;

std::string presetUri (const std::string& name) { return std::string (TIDEWELL_LV2_URI) + ":preset-" + name; }

/** Settings away from the defaults and from every preset, so that a preset has to set all. */
void moveEverySetting (PluginInstance& plugin)
{
    for (const auto& parameter : referenceParameters)
        plugin.setParameter (parameter.id, parameter.isToggle ? 1.0f - parameter.defaultValue : 0.37f);

    plugin.process (noise (blockSize, 3), blockSize); // the messages arrive with a run
}
} // namespace

TEST (Lv2Presets, EachPresetSetsEveryValueOfItsFile)
{
    auto& host = HostWorld::get();
    const auto presets = tidewell::test::shippedPresets (TIDEWELL_PRESETS_DIR);
    ASSERT_FALSE (presets.empty());

    for (const auto& preset : presets)
    {
        SCOPED_TRACE (preset.name);
        const auto* uri = host.node (presetUri (preset.name));
        lilv_world_load_resource (host.world(), uri); // hosts load a preset's own file before they apply it

        auto* state = lilv_state_new_from_world (host.world(), host.urids().mapFeature(), uri);
        ASSERT_NE (state, nullptr);
        EXPECT_STREQ (lilv_state_get_label (state), tidewell::test::hostLabel (preset.name).c_str());

        PluginInstance plugin (sampleRateHz, blockSize);
        moveEverySetting (plugin);
        plugin.restoreState (*state);
        lilv_state_free (state);

        const auto values = parameterValuesIn (plugin.savedBlob());
        ASSERT_EQ (values.size(), referenceParameters.size());

        for (const auto& [id, expected] : preset.values)
            EXPECT_FLOAT_EQ (std::stof (values.at (id)), expected) << id;
    }
}

TEST (Lv2Presets, AnInstanceGivenAPresetSoundsLikeOneGivenItsSettings)
{
    auto& host = HostWorld::get();
    const auto presets = tidewell::test::shippedPresets (TIDEWELL_PRESETS_DIR);
    const auto input = noise (static_cast<std::size_t> (sampleRateHz) * 2, 5);

    for (const auto& preset : presets)
    {
        SCOPED_TRACE (preset.name);
        const auto* uri = host.node (presetUri (preset.name));
        lilv_world_load_resource (host.world(), uri);
        auto* state = lilv_state_new_from_world (host.world(), host.urids().mapFeature(), uri);
        ASSERT_NE (state, nullptr);

        PluginInstance fromPreset (sampleRateHz, blockSize);
        fromPreset.restoreState (*state);
        lilv_state_free (state);

        PluginInstance bySettings (sampleRateHz, blockSize);

        for (const auto& [id, value] : preset.values)
            bySettings.setParameter (id, value);

        const auto a = fromPreset.process (input, blockSize);
        const auto b = bySettings.process (input, blockSize);
        EXPECT_EQ (a[0], b[0]);
        EXPECT_EQ (a[1], b[1]);
    }
}
