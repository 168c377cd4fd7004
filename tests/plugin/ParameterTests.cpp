/*
 * Pins what a host sees of the parameters: their order, ids, names, kinds, ranges, defaults and
 * texts. The table test walks the processor's list and the reference table side by side by index,
 * so moving a parameter fails just as renaming one does. The text test then checks how one knob
 * and one toggle are shown and read back.
 */
#include "plugin/TidewellAudioProcessor.h"
#include "tests/support/ReferenceParameters.h"

#include <gtest/gtest.h>

namespace
{
const auto& expectedParameters = tidewell::test::referenceParameters;
} // namespace

TEST (Parameters, TableOfIdsNamesKindsAndDefaults)
{
    TidewellAudioProcessor processor;
    const auto& parameters = processor.getParameters();

    // Stops the test on a different count, before the loop could index past the table.
    ASSERT_EQ (parameters.size(), static_cast<int> (std::size (expectedParameters)));

    for (int index = 0; index < parameters.size(); ++index)
    {
        const auto& expected = expectedParameters[index];
        // The list holds base-class pointers, and the id and range are reached through the derived
        // types.
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[index]);
        ASSERT_NE (parameter, nullptr) << index;

        // Adds the parameter's id to the failures reported in this pass.
        SCOPED_TRACE (expected.id);
        EXPECT_EQ (parameter->getParameterID(), expected.id);
        EXPECT_EQ (parameter->getName (100), expected.name);
        EXPECT_EQ (parameter->getVersionHint(), 0);
        EXPECT_EQ (parameter->getLabel(), "");
        EXPECT_TRUE (parameter->isAutomatable());
        EXPECT_FALSE (parameter->isMetaParameter());
        EXPECT_EQ (parameter->getCategory(), juce::AudioProcessorParameter::genericParameter);
        // Nothing has been set on this processor, so its current value is its default.
        EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue (expected.id)->load(), expected.defaultValue);

        if (expected.isToggle)
        {
            EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (parameter), nullptr);
        }
        else
        {
            auto* knob = dynamic_cast<juce::AudioParameterFloat*> (parameter);
            ASSERT_NE (knob, nullptr);
            EXPECT_EQ (knob->range.start, 0.0f);
            EXPECT_EQ (knob->range.end, 1.0f);
            EXPECT_FLOAT_EQ (knob->range.interval, 0.01f);
            // A skew of 1 makes the range linear; from 0 to 1, the normalised value and the
            // parameter's value then coincide.
            EXPECT_EQ (knob->range.skew, 1.0f);
        }
    }
}

TEST (Parameters, HostTextsFollowTheFrameworkDefaults)
{
    TidewellAudioProcessor processor;
    auto* lag = processor.parameters.getParameter ("lag");
    auto* bypass = processor.parameters.getParameter ("bypassToggleID");

    EXPECT_EQ (lag->getText (lag->getValue(), 100), "0.45");
    EXPECT_FLOAT_EQ (lag->getValueForText ("0.7"), 0.7f);
    EXPECT_EQ (bypass->getText (0.0f, 100), "Off");
    EXPECT_EQ (bypass->getText (1.0f, 100), "On");
}
