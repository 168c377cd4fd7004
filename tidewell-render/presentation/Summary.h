#pragma once

#include "tidewell-render/commands/FinishingPass.h"
#include "tidewell-render/commands/RenderLoop.h"

#include <string>

namespace tidewell::render
{
struct SummaryHeading
{
    std::string inputPath, outputPath, settingsName;
    std::string presetNames; // offered when the settings changed nothing
    double sampleRate;
    int inputChannels, outputChannels;
};

/** The lines printed after a render: levels, level spread before and after, applied gain (or
    that there was none), speed, and how many samples were not numbers or held at full scale. */
std::string renderSummary (const SummaryHeading& heading, const RenderMeasurements& measured);

/** Whether the rider's gain stayed at 0.0 dB (to the summary's precision) all through. */
bool leftTheLevelAsItWas (const RenderMeasurements& measured);

/** The finishing lines: loudness, range and true peak of input, leveled and finished file,
    the gain applied and what the limiter did. */
std::string finishingSummary (const Loudness& input, const Loudness& leveled, const FinishingTarget& target, const FinishingResult& finishing);

/** A loudness figure with its unit, or "-" when it could not be measured. */
std::string loudnessText (const std::optional<double>& value, const char* unit);
} // namespace tidewell::render
