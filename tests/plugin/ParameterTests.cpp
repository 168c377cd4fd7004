#include "plugin/TidewellAudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
struct ExpectedParameter
{
    const char* id;
    const char* name;
    bool isToggle;
    float defaultValue;
};

// The host-facing parameter list, in host index order.
const ExpectedParameter expectedParameters[] = {
    { "lag", "lag", false, 0.45f },
    { "scale", "Scale", false, 1.0f },
    { "level", "Target", false, 0.4f },
    { "mix", "Mix", false, 1.0f },
    { "lowPass", "LowPass Filter", false, 0.0f },
    { "highPass", "HighPass Filter", false, 1.0f },
    { "output", "Makeup Gain", false, 0.5f },
    { "input", "Input Gain", false, 0.5f },
    { "attack", "Attack", false, 0.33f },
    { "release", "Release", false, 0.66f },
    { "dePumpRelease", "Amount of DePump", false, 1.0f },
    { "envelopeLag", "Envelope Lag", false, 0.25f },
    { "stereoLink", "Stereo Link", false, 1.0f },
    { "maxGain", "Max Gain Boost", false, 0.1f },
    { "minGain", "Max Gain Reduction", false, 1.0f },
    { "depump", "DePump Threshold", false, 0.0f },
    { "threshold", "Threshold", false, 0.5f },
    { "nullToggleID", "Hear Delta", true, 0.0f },
    { "showInputToggleID", "Show Input", true, 0.0f },
    { "showOutputToggleID", "Show Output", true, 0.0f },
    { "showDeltaToggleID", "Show Delta", true, 1.0f },
    { "showAppliedGainToggleID", "Show Gain", true, 1.0f },
    { "showTargetToggleID", "Show Target", true, 0.0f },
    { "showThresholdToggleID", "Show Threshold", true, 0.0f },
    { "transientToggleID", "Show Transient", true, 0.0f },
    { "fractionRadioID", "Fraction", true, 1.0f },
    { "constantRadioID", "Constant", true, 0.0f },
    { "dualRadioID", "Dual", true, 0.0f },
    { "quadraticRadioID", "Quadratic", true, 0.0f },
    { "bypassToggleID", "Bypass", true, 0.0f },
    { "useBPMToggleID", "Use BPM", true, 1.0f },
    { "auditionDetectionToggleID", "Audition Detector", true, 0.0f },
    { "softKnee", "Soft Knee", false, 0.25f },
    { "transEmph", "Transient Emphasis", false, 0.35f },
    { "transThresh", "Transient Threshold Multiplier", false, 0.5f },
    { "threshRes", "Threshold Resolution", false, 0.5f },
    { "swellStartPoint", "Swell Start Point", false, 0.5f },
    { "swellStrength", "Swell Strength", false, 0.2f },
};
} // namespace

TEST (Parameters, TableOfIdsNamesKindsAndDefaults)
{
    TidewellAudioProcessor processor;
    const auto& parameters = processor.getParameters();

    ASSERT_EQ (parameters.size(), static_cast<int> (std::size (expectedParameters)));

    for (int index = 0; index < parameters.size(); ++index)
    {
        const auto& expected = expectedParameters[index];
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[index]);
        ASSERT_NE (parameter, nullptr) << index;

        SCOPED_TRACE (expected.id);
        EXPECT_EQ (parameter->getParameterID(), expected.id);
        EXPECT_EQ (parameter->getName (100), expected.name);
        EXPECT_EQ (parameter->getVersionHint(), 0);
        EXPECT_EQ (parameter->getLabel(), "");
        EXPECT_TRUE (parameter->isAutomatable());
        EXPECT_FALSE (parameter->isMetaParameter());
        EXPECT_EQ (parameter->getCategory(), juce::AudioProcessorParameter::genericParameter);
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
