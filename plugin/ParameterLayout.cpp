#include "plugin/ParameterLayout.h"

#include "engine/EngineParameters.h"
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

// What the engine reads starts at a fresh engine's values; the display toggles are the
// editor's alone.
constexpr EngineParameters engine {};

constexpr float onOff (bool on) { return on ? 1.0f : 0.0f; }

// Order is the host's parameter index order: never reorder or insert in the middle.
constexpr ParameterDefinition parameterTable[] = {
    { ParamIDs::lag, "lag", false, engine.lag },
    { ParamIDs::scale, "Scale", false, engine.scale },
    { ParamIDs::level, "Target", false, engine.level },
    { ParamIDs::mix, "Mix", false, engine.mix },
    { ParamIDs::lowPass, "LowPass Filter", false, engine.lowPass },
    { ParamIDs::highPass, "HighPass Filter", false, engine.highPass },
    { ParamIDs::output, "Makeup Gain", false, engine.output },
    { ParamIDs::input, "Input Gain", false, engine.input },
    { ParamIDs::attack, "Attack", false, engine.attack },
    { ParamIDs::release, "Release", false, engine.release },
    { ParamIDs::dePumpRelease, "Amount of DePump", false, engine.dePumpRelease },
    { ParamIDs::envelopeLag, "Envelope Lag", false, engine.envelopeLag },
    { ParamIDs::stereoLink, "Stereo Link", false, engine.stereoLink },
    { ParamIDs::maxGain, "Max Gain Boost", false, engine.maxGain },
    { ParamIDs::minGain, "Max Gain Reduction", false, engine.minGain },
    { ParamIDs::depump, "DePump Threshold", false, engine.depump },
    { ParamIDs::threshold, "Threshold", false, engine.threshold },
    { ParamIDs::nullToggle, "Hear Delta", true, onOff (engine.hearDelta) },
    { ParamIDs::showInputToggle, "Show Input", true, 0.0f },
    { ParamIDs::showOutputToggle, "Show Output", true, 0.0f },
    { ParamIDs::showDeltaToggle, "Show Delta", true, 1.0f },
    { ParamIDs::showAppliedGainToggle, "Show Gain", true, 1.0f },
    { ParamIDs::showTargetToggle, "Show Target", true, 0.0f },
    { ParamIDs::showThresholdToggle, "Show Threshold", true, 0.0f },
    { ParamIDs::transientToggle, "Show Transient", true, 0.0f },
    { ParamIDs::fractionRadio, "Fraction", true, onOff (engine.modeFraction) },
    { ParamIDs::constantRadio, "Constant", true, onOff (engine.modeConstant) },
    { ParamIDs::dualRadio, "Dual", true, onOff (engine.modeDual) },
    { ParamIDs::quadraticRadio, "Quadratic", true, onOff (engine.modeQuadratic) },
    { ParamIDs::bypassToggle, "Bypass", true, onOff (engine.bypass) },
    { ParamIDs::useBpmToggle, "Use BPM", true, onOff (engine.useBpm) },
    { ParamIDs::auditionDetectionToggle, "Audition Detector", true, onOff (engine.auditionDetector) },
    { ParamIDs::softKnee, "Soft Knee", false, engine.softKnee },
    { ParamIDs::transEmph, "Transient Emphasis", false, engine.transEmph },
    { ParamIDs::transThresh, "Transient Threshold Multiplier", false, engine.transThresh },
    { ParamIDs::threshRes, "Threshold Resolution", false, engine.threshRes },
    { ParamIDs::swellStartPoint, "Swell Start Point", false, engine.swellStartPoint },
    { ParamIDs::swellStrength, "Swell Strength", false, engine.swellStrength },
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
