#include "plugin/ParameterLayout.h"

#include "plugin/ParameterIDs.h"

namespace tidewell
{
namespace
{
struct ParameterDefinition
{
    const char* id;
    const char* name;
    bool isToggle;
    float defaultValue; // 0..1 for knobs, 0 or 1 for toggles
};

// Order is the host's parameter index order: never reorder or insert in the middle.
constexpr ParameterDefinition parameterTable[] = {
    { ParamIDs::lag, "lag", false, 0.45f },
    { ParamIDs::scale, "Scale", false, 1.0f },
    { ParamIDs::level, "Target", false, 0.4f },
    { ParamIDs::mix, "Mix", false, 1.0f },
    { ParamIDs::lowPass, "LowPass Filter", false, 0.0f },
    { ParamIDs::highPass, "HighPass Filter", false, 1.0f },
    { ParamIDs::output, "Makeup Gain", false, 0.5f },
    { ParamIDs::input, "Input Gain", false, 0.5f },
    { ParamIDs::attack, "Attack", false, 0.33f },
    { ParamIDs::release, "Release", false, 0.66f },
    { ParamIDs::dePumpRelease, "Amount of DePump", false, 1.0f },
    { ParamIDs::envelopeLag, "Envelope Lag", false, 0.25f },
    { ParamIDs::stereoLink, "Stereo Link", false, 1.0f },
    { ParamIDs::maxGain, "Max Gain Boost", false, 0.1f },
    { ParamIDs::minGain, "Max Gain Reduction", false, 1.0f },
    { ParamIDs::depump, "DePump Threshold", false, 0.0f },
    { ParamIDs::threshold, "Threshold", false, 0.5f },
    { ParamIDs::nullToggle, "Hear Delta", true, 0.0f },
    { ParamIDs::showInputToggle, "Show Input", true, 0.0f },
    { ParamIDs::showOutputToggle, "Show Output", true, 0.0f },
    { ParamIDs::showDeltaToggle, "Show Delta", true, 1.0f },
    { ParamIDs::showAppliedGainToggle, "Show Gain", true, 1.0f },
    { ParamIDs::showTargetToggle, "Show Target", true, 0.0f },
    { ParamIDs::showThresholdToggle, "Show Threshold", true, 0.0f },
    { ParamIDs::transientToggle, "Show Transient", true, 0.0f },
    { ParamIDs::fractionRadio, "Fraction", true, 1.0f },
    { ParamIDs::constantRadio, "Constant", true, 0.0f },
    { ParamIDs::dualRadio, "Dual", true, 0.0f },
    { ParamIDs::quadraticRadio, "Quadratic", true, 0.0f },
    { ParamIDs::bypassToggle, "Bypass", true, 0.0f },
    { ParamIDs::useBpmToggle, "Use BPM", true, 1.0f },
    { ParamIDs::auditionDetectionToggle, "Audition Detector", true, 0.0f },
    { ParamIDs::softKnee, "Soft Knee", false, 0.25f },
    { ParamIDs::transEmph, "Transient Emphasis", false, 0.35f },
    { ParamIDs::transThresh, "Transient Threshold Multiplier", false, 0.5f },
    { ParamIDs::threshRes, "Threshold Resolution", false, 0.5f },
    { ParamIDs::swellStartPoint, "Swell Start Point", false, 0.5f },
    { ParamIDs::swellStrength, "Swell Strength", false, 0.2f },
};

constexpr int parameterIdVersion = 0;
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> parameters;
    parameters.reserve (std::size (parameterTable));

    for (const auto& definition : parameterTable)
    {
        const juce::ParameterID id { definition.id, parameterIdVersion };

        if (definition.isToggle)
            parameters.push_back (std::make_unique<juce::AudioParameterBool> (id, definition.name, definition.defaultValue != 0.0f));
        else
            parameters.push_back (std::make_unique<juce::AudioParameterFloat> (id, definition.name, 0.0f, 1.0f, definition.defaultValue));
    }

    return { parameters.begin(), parameters.end() };
}
} // namespace tidewell
