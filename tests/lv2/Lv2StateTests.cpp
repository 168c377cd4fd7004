// The plug-in's state through the LV2 state extension: the same blob the VST3 stores,
// restored by a host into a fresh instance, read from the VST3 build, and refused safely
// when a project file hands back something else.
#include "LilvHost.h"
#include "ReferenceParameters.h"
#include "tests/support/HostileStateBlobs.h"

#include <lv2/atom/atom.h>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

using namespace tidewell::lv2test;

namespace
{
constexpr double sampleRateHz = 48000.0;
constexpr int blockSize = 512;

const std::pair<const char*, float> someSettings[] = {
    { "level", 0.7f },
    { "mix", 0.8f },
    { "threshold", 0.3f },
    { "fractionRadioID", 0.0f },
    { "dualRadioID", 1.0f },
    { "swellStrength", 0.6f },
    { "showInputToggleID", 1.0f },
    { "lag", 0.1f },
};

void applySomeSettings (PluginInstance& plugin)
{
    for (const auto& [id, value] : someSettings)
        plugin.setParameter (id, value);

    plugin.process (noise (blockSize, 2), blockSize); // the messages arrive with a run
}

Bytes readFile (const char* path)
{
    std::ifstream file (path, std::ios::binary);
    return Bytes (std::istreambuf_iterator<char> (file), {});
}
} // namespace

TEST (Lv2State, SavedBlobIsTheVst3BlobFormatWithEveryParameter)
{
    PluginInstance plugin (sampleRateHz, blockSize);
    applySomeSettings (plugin);
    const auto blob = plugin.savedBlob();

    ASSERT_GT (blob.size(), 9u);
    EXPECT_EQ (std::string (blob.begin(), blob.begin() + 4), "VC2!");
    EXPECT_EQ (blob.back(), 0);

    const auto values = parameterValuesIn (blob);
    EXPECT_EQ (values.size(), referenceParameters.size());

    for (const auto& [id, value] : someSettings)
        EXPECT_FLOAT_EQ (std::stof (values.at (id)), value) << id;
}

TEST (Lv2State, ProjectStateRestoredIntoAFreshInstanceSoundsTheSame)
{
    PluginInstance original (sampleRateHz, blockSize);
    applySomeSettings (original);
    const auto project = original.savedProjectState();

    PluginInstance restored (sampleRateHz, blockSize);
    restored.restoreProjectState (project);
    restored.process (noise (blockSize, 2), blockSize);

    EXPECT_EQ (restored.savedBlob(), original.savedBlob());

    const auto input = noise (static_cast<std::size_t> (sampleRateHz) * 3, 9);
    const auto a = original.process (input, blockSize);
    const auto b = restored.process (input, blockSize);
    EXPECT_EQ (a[0], b[0]);
    EXPECT_EQ (a[1], b[1]);
}

TEST (Lv2State, StateSavedByTheVst3ReadsTheSameAndComesBackUnchanged)
{
    // Written by tidewell-render through the VST3 bundle with settings away from the defaults
    // (the Lv2.StateFromVst3 fixture in tests/lv2/CMakeLists.txt).
    const auto fromVst3 = readFile (TIDEWELL_VST3_STATE_FILE);
    ASSERT_FALSE (fromVst3.empty()) << TIDEWELL_VST3_STATE_FILE;
    const auto vst3Values = parameterValuesIn (fromVst3);
    ASSERT_EQ (vst3Values.size(), referenceParameters.size());
    ASSERT_FLOAT_EQ (std::stof (vst3Values.at ("level")), 0.7f);

    PluginInstance plugin (sampleRateHz, blockSize);
    ASSERT_EQ (plugin.restoreBlob (fromVst3), LV2_STATE_SUCCESS);
    const auto backOut = plugin.savedBlob();

    EXPECT_EQ (parameterValuesIn (backOut), vst3Values);
    EXPECT_EQ (backOut, blobPart (fromVst3));

    // And back into another instance: the blob the LV2 build wrote reads the same there.
    PluginInstance again (sampleRateHz, blockSize);
    ASSERT_EQ (again.restoreBlob (backOut), LV2_STATE_SUCCESS);
    EXPECT_EQ (again.savedBlob(), backOut);
}

TEST (Lv2State, HostileStateIsIgnored)
{
    // The state tests' hostile blobs, handed over in the plug-in's own state text.
    for (const auto& c : tidewell::test::hostileStateBlobs())
    {
        PluginInstance plugin (sampleRateHz, blockSize);
        applySomeSettings (plugin);
        const auto before = plugin.savedBlob();

        plugin.restoreBlob (c.bytes);
        EXPECT_EQ (plugin.savedBlob(), before) << c.name;
    }

    // And what only the state text can carry: a project file edited by hand or damaged. The
    // framework's reader would allocate whatever size a text claims, negative ones included.
    const std::string texts[] = {
        "-1.AAAA",
        "-2147483648.",
        "4294967295.A",
        "99999999999999999999.A",
        "2000000000.",
        "9999999.",
        "12.!!!!",
        " 12.AAAAAAAAAAAAAAAA",
        "12",
        "",
        ".",
        "..",
        "3.AAAAAAAA",
        std::string ("5.\0AAAA", 7),
    };

    for (const auto& text : texts)
    {
        PluginInstance plugin (sampleRateHz, blockSize);
        applySomeSettings (plugin);
        const auto before = plugin.savedBlob();
        auto& urids = HostWorld::get().urids();

        plugin.restoreProperty (text.data(), text.size(), urids.map (LV2_ATOM__String));
        EXPECT_EQ (plugin.savedBlob(), before) << '"' << text << '"';

        const std::int32_t number = 7;
        plugin.restoreProperty (&number, sizeof number, urids.map (LV2_ATOM__Int));
        EXPECT_EQ (plugin.savedBlob(), before) << "an integer";

        const auto output = plugin.process (noise (blockSize * 4, 3), blockSize);
        EXPECT_TRUE (std::isfinite (output[0].back()));
    }
}

TEST (Lv2State, HostileContentLeavesOnlyTheLiveValuesOfTheOwnParameters)
{
    PluginInstance fresh (sampleRateHz, blockSize);
    const auto freshBlob = fresh.savedBlob();

    for (const auto& c : tidewell::test::hostileStateContents())
    {
        PluginInstance plugin (sampleRateHz, blockSize);
        ASSERT_EQ (plugin.restoreBlob (c.bytes), LV2_STATE_SUCCESS) << c.name;

        PluginInstance reference (sampleRateHz, blockSize);

        for (const auto& [id, value] : c.values)
            reference.setParameter (id, value);

        reference.process (noise (blockSize, 2), blockSize); // the messages arrive with a run

        const auto saved = plugin.savedBlob();
        EXPECT_EQ (saved, reference.savedBlob()) << c.name;
        EXPECT_LE (saved.size(), freshBlob.size()) << c.name;

        const auto values = parameterValuesIn (saved);
        EXPECT_EQ (values.size(), referenceParameters.size()) << c.name;

        for (const auto& parameter : referenceParameters)
        {
            const auto value = std::stof (values.at (parameter.id));
            EXPECT_TRUE (std::isfinite (value) && value >= 0.0f && value <= 1.0f) << c.name << ' ' << parameter.id;
        }

        const auto output = plugin.process (noise (blockSize * 4, 3), blockSize);
        EXPECT_TRUE (std::isfinite (output[0].back())) << c.name;
    }
}
