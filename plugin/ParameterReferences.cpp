#include "plugin/ParameterReferences.h"

#include "plugin/ParameterIDs.h"

namespace tidewell
{
namespace
{
const std::atomic<float>& rawValue (juce::AudioProcessorValueTreeState& parameters, const char* id)
{
    auto* value = parameters.getRawParameterValue (id);
    jassert (value != nullptr); // every ID the engine reads is in the layout
    return *value;
}

float read (const std::atomic<float>& value) noexcept { return value.load (std::memory_order_relaxed); }
} // namespace

ParameterReferences::ParameterReferences (juce::AudioProcessorValueTreeState& p)
    : lag (rawValue (p, ParamIDs::lag)),
      scale (rawValue (p, ParamIDs::scale)),
      level (rawValue (p, ParamIDs::level)),
      mix (rawValue (p, ParamIDs::mix)),
      lowPass (rawValue (p, ParamIDs::lowPass)),
      highPass (rawValue (p, ParamIDs::highPass)),
      output (rawValue (p, ParamIDs::output)),
      input (rawValue (p, ParamIDs::input)),
      attack (rawValue (p, ParamIDs::attack)),
      release (rawValue (p, ParamIDs::release)),
      dePumpRelease (rawValue (p, ParamIDs::dePumpRelease)),
      envelopeLag (rawValue (p, ParamIDs::envelopeLag)),
      stereoLink (rawValue (p, ParamIDs::stereoLink)),
      maxGain (rawValue (p, ParamIDs::maxGain)),
      minGain (rawValue (p, ParamIDs::minGain)),
      depump (rawValue (p, ParamIDs::depump)),
      threshold (rawValue (p, ParamIDs::threshold)),
      softKnee (rawValue (p, ParamIDs::softKnee)),
      transEmph (rawValue (p, ParamIDs::transEmph)),
      transThresh (rawValue (p, ParamIDs::transThresh)),
      threshRes (rawValue (p, ParamIDs::threshRes)),
      swellStartPoint (rawValue (p, ParamIDs::swellStartPoint)),
      swellStrength (rawValue (p, ParamIDs::swellStrength)),
      nullToggle (rawValue (p, ParamIDs::nullToggle)),
      fractionRadio (rawValue (p, ParamIDs::fractionRadio)),
      constantRadio (rawValue (p, ParamIDs::constantRadio)),
      dualRadio (rawValue (p, ParamIDs::dualRadio)),
      quadraticRadio (rawValue (p, ParamIDs::quadraticRadio)),
      bypassToggle (rawValue (p, ParamIDs::bypassToggle)),
      useBpmToggle (rawValue (p, ParamIDs::useBpmToggle)),
      auditionDetectionToggle (rawValue (p, ParamIDs::auditionDetectionToggle))
{
}

EngineParameters ParameterReferences::load() const noexcept
{
    EngineParameters e;
    e.lag = read (lag);
    e.scale = read (scale);
    e.level = read (level);
    e.mix = read (mix);
    e.lowPass = read (lowPass);
    e.highPass = read (highPass);
    e.output = read (output);
    e.input = read (input);
    e.attack = read (attack);
    e.release = read (release);
    e.dePumpRelease = read (dePumpRelease);
    e.envelopeLag = read (envelopeLag);
    e.stereoLink = read (stereoLink);
    e.maxGain = read (maxGain);
    e.minGain = read (minGain);
    e.depump = read (depump);
    e.threshold = read (threshold);
    e.softKnee = read (softKnee);
    e.transEmph = read (transEmph);
    e.transThresh = read (transThresh);
    e.threshRes = read (threshRes);
    e.swellStartPoint = read (swellStartPoint);
    e.swellStrength = read (swellStrength);

    e.hearDelta = isToggleOn (read (nullToggle));
    e.modeFraction = isToggleOn (read (fractionRadio));
    e.modeConstant = isToggleOn (read (constantRadio));
    e.modeDual = isToggleOn (read (dualRadio));
    e.modeQuadratic = isToggleOn (read (quadraticRadio));
    e.bypass = isToggleOn (read (bypassToggle));
    e.useBpm = isToggleOn (read (useBpmToggle));
    e.auditionDetector = isToggleOn (read (auditionDetectionToggle));
    return e;
}
} // namespace tidewell
