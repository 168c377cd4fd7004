#pragma once

#include "RenderLoop.h"

#include <string>

namespace tidewell::render
{
struct SummaryHeading
{
    std::string inputPath, outputPath, settingsName;
    double sampleRate;
    int inputChannels, outputChannels;
};

/** The lines printed after a render: levels, level spread before and after, applied gain, speed. */
std::string renderSummary (const SummaryHeading& heading, const RenderMeasurements& measured);
} // namespace tidewell::render
