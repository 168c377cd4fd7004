// What an LV2 host reads from the bundle's description before it runs anything: lilv
// answers the same questions a host's scan asks.
#include "LilvHost.h"
#include "ReferenceParameters.h"
#include "tests/support/ShippedPresets.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/presets/presets.h>
#include <lv2/ui/ui.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

using namespace tidewell::lv2test;

namespace
{
constexpr const char* rdfsLabel = "http://www.w3.org/2000/01/rdf-schema#label";

// Fixture for questions put to the lilv world about the plug-in. The helpers turn an answer into a
// plain string or number and free the lilv node behind it, so the tests can compare values without
// tracking ownership.
class Lv2Description : public testing::Test
{
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests use host.plugin()
    // without checking it for null.
    void SetUp() override { ASSERT_NE (host.plugin(), nullptr) << "lilv does not find " TIDEWELL_LV2_URI " in " TIDEWELL_LV2_BUNDLE; }

    // The node belongs to the plug-in, so it must not be freed or handed to take().
    const LilvNode* pluginUri() const { return lilv_plugin_get_uri (host.plugin()); }

    // Asks for the object of the statement (subject, predicate). lilv_world_get returns a new
    // node, or null when there is no match; the text is copied out before the free because
    // lilv_node_as_string points into the node. A missing statement reads "(none)", which shows up
    // clearly in a failed comparison.
    std::string stringOf (const LilvNode* subject, const char* predicate)
    {
        auto* value = lilv_world_get (host.world(), subject, host.node (predicate), nullptr);
        std::string text = value != nullptr ? lilv_node_as_string (value) : "(none)";
        lilv_node_free (value);
        return text;
    }

    // Accepts both number forms, since Turtle reads 1 as an integer and 1.0 as a decimal. Anything
    // else, or no value, gives -1, which can match neither the minimum of 0 nor the maximum of 1
    // that the tests expect.
    float numberOf (const LilvNode* subject, const char* predicate)
    {
        auto* value = lilv_world_get (host.world(), subject, host.node (predicate), nullptr);
        const float number = value != nullptr && lilv_node_is_float (value) ? lilv_node_as_float (value)
            : value != nullptr && lilv_node_is_int (value)                  ? static_cast<float> (lilv_node_as_int (value))
                                                                            : -1.0f;
        lilv_node_free (value);
        return number;
    }

    // For lilv getters that hand the caller a new node: it copies the text and frees the node.
    // Nodes that lilv keeps must not come here.
    static std::string take (LilvNode* node)
    {
        std::string text = node != nullptr ? lilv_node_as_string (node) : "(none)";
        lilv_node_free (node);
        return text;
    }

    HostWorld& host = HostWorld::get();
};
} // namespace

TEST_F (Lv2Description, ListsEveryParameterWithItsRangeDefaultAndLabel)
{
    // The count catches parameters beyond the reference list; the queries in the loop catch
    // missing ones.
    auto* writable = lilv_world_find_nodes (host.world(), pluginUri(), host.node (LV2_PATCH__writable), nullptr);
    EXPECT_EQ (lilv_nodes_size (writable), referenceParameters.size());
    lilv_nodes_free (writable);

    for (const auto& parameter : referenceParameters)
    {
        SCOPED_TRACE (std::string (parameter.id));
        // This node serves in two roles: as the object of the plug-in's patch:writable, then as
        // the subject of the parameter's own statements.
        const auto* node = host.node (HostWorld::parameterUri (parameter.id));

        EXPECT_TRUE (lilv_world_ask (host.world(), pluginUri(), host.node (LV2_PATCH__writable), node));
        EXPECT_TRUE (lilv_world_ask (host.world(), node, host.node (LILV_NS_RDF "type"), host.node (LV2_CORE_PREFIX "Parameter")));
        EXPECT_EQ (stringOf (node, rdfsLabel), parameter.name);
        EXPECT_FLOAT_EQ (numberOf (node, LV2_CORE__minimum), 0.0f);
        EXPECT_FLOAT_EQ (numberOf (node, LV2_CORE__maximum), 1.0f);
        EXPECT_NEAR (numberOf (node, LV2_CORE__default), parameter.defaultValue, 1e-6f);
        EXPECT_EQ (stringOf (node, LILV_NS_RDFS "range"), parameter.isToggle ? LV2_ATOM__Bool : LV2_ATOM__Float);
    }
}

TEST_F (Lv2Description, IsAStereoDynamicsProcessorThatReportsItsLatency)
{
    const auto* plugin = host.plugin();
    EXPECT_EQ (take (lilv_plugin_get_name (plugin)), "Tidewell");
    EXPECT_STREQ (lilv_node_as_uri (lilv_plugin_class_get_uri (lilv_plugin_get_class (plugin))), LV2_CORE__DynamicsPlugin);

    const auto* audio = host.node (LV2_CORE__AudioPort);
    // The class list is variadic and must end in nullptr. A port counts only if it has every class
    // given, so control ports stay out of the total.
    EXPECT_EQ (lilv_plugin_get_num_ports_of_class (plugin, audio, host.node (LV2_CORE__InputPort), nullptr), 2u);
    EXPECT_EQ (lilv_plugin_get_num_ports_of_class (plugin, audio, host.node (LV2_CORE__OutputPort), nullptr), 2u);

    // Fatal, because the port index fetched next means something only when the plug-in has a
    // latency port.
    ASSERT_TRUE (lilv_plugin_has_latency (plugin));
    const auto* latency = lilv_plugin_get_port_by_index (plugin, lilv_plugin_get_latency_port_index (plugin));
    EXPECT_TRUE (lilv_port_has_property (plugin, latency, host.node (LV2_CORE__reportsLatency)));

    EXPECT_TRUE (lilv_plugin_has_extension_data (plugin, host.node (LV2_STATE__interface)));
}

TEST_F (Lv2Description, NeedsOnlyFeaturesEveryHostOffers)
{
    const std::set<std::string> offeredByHosts { LV2_URID__map, LV2_OPTIONS__options, LV2_BUF_SIZE__boundedBlockLength };
    auto* required = lilv_plugin_get_required_features (host.plugin());

    // The macro expands to a for header, so the statement below is its body. The nodes belong to
    // the collection, which is freed only after the loop.
    LILV_FOREACH (nodes, i, required)
    EXPECT_TRUE (offeredByHosts.count (lilv_node_as_uri (lilv_nodes_get (required, i))) == 1) << lilv_node_as_uri (lilv_nodes_get (required, i));

    lilv_nodes_free (required);
}

TEST_F (Lv2Description, OffersItsEditorAsAnEmbeddedX11Ui)
{
    auto* uis = lilv_plugin_get_uis (host.plugin());
    // Fatal, so that lilv_uis_begin below has an element to give.
    ASSERT_EQ (lilv_uis_size (uis), 1u);
    const auto* ui = lilv_uis_get (uis, lilv_uis_begin (uis));

    EXPECT_TRUE (lilv_ui_is_a (ui, host.node (LV2_UI__X11UI)));
    // Turns the file URI into a path that the caller owns and releases with lilv_free, after the
    // failure message has used it.
    auto* binary = lilv_file_uri_parse (lilv_node_as_uri (lilv_ui_get_binary_uri (ui)), nullptr);
    EXPECT_TRUE (std::filesystem::is_regular_file (binary)) << binary;
    lilv_free (binary);
    lilv_uis_free (uis);
}

TEST_F (Lv2Description, NamesTheMakerWithRealAddresses)
{
    EXPECT_EQ (take (lilv_plugin_get_author_name (host.plugin())), "Quillmarsh");
    EXPECT_EQ (take (lilv_plugin_get_author_email (host.plugin())), "mailto:support@quillmarsh.com");
    EXPECT_EQ (take (lilv_plugin_get_author_homepage (host.plugin())), "https://quillmarsh.com/");
}

TEST_F (Lv2Description, ListsEachPresetFileByItsLabelAndNoBlankPreset)
{
    // The framework's blank program preset is gone; the presets of presets/ are there, each
    // labelled, described and filed under the plug-in.
    const auto presets = tidewell::test::shippedPresets (TIDEWELL_PRESETS_DIR);
    // Finds the presets that name this plug-in; their details may sit in files of their own, which
    // the loop loads before it reads the label.
    auto* related = lilv_plugin_get_related (host.plugin(), host.node (LV2_PRESETS__Preset));
    std::set<std::string> labels;

    LILV_FOREACH (nodes, i, related)
    {
        const auto* preset = lilv_nodes_get (related, i);
        lilv_world_load_resource (host.world(), preset);
        // A preset without a label enters the set as "(none)" and so fails the comparison at the
        // end.
        labels.insert (stringOf (preset, rdfsLabel));
        EXPECT_TRUE (lilv_world_ask (host.world(), preset, host.node (LV2_CORE__appliesTo), pluginUri()));
    }

    lilv_nodes_free (related);

    std::set<std::string> expected;

    for (const auto& preset : presets)
    {
        expected.insert (tidewell::test::hostLabel (preset.name));
        // Builds the URI from the preset's name: one called "x" becomes the plug-in's URI followed
        // by ":preset-x". The purpose is looked up here, after the loop above has loaded the
        // preset resources.
        const auto* node = host.node (std::string (TIDEWELL_LV2_URI) + ":preset-" + preset.name);
        EXPECT_EQ (stringOf (node, LILV_NS_RDFS "comment"), preset.purpose) << preset.name;
    }

    // Comparing whole sets fails on a missing preset as well as on an unexpected one.
    EXPECT_EQ (labels, expected);
    EXPECT_EQ (labels.count (""), 0u);
}
