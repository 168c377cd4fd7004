#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace tidewell::render
{
/** The short-term levels of a render, one value per 100 ms hop, ready to draw. */
struct LevelHistory
{
    std::vector<float> inputDb, outputDb; // 400 ms window levels, dBFS (output: as leveled)
    std::vector<float> finishedDb; // the finished file's, after gain and limiter (empty: not finished)
    std::vector<float> limiterReductionDb; // finishing limiter, largest reduction per 100 ms hop (empty: none)
    double secondsPerPoint = 0.1;
    double firstPointSeconds = 0.2;
};

/** Draws input level and output level over time in an upper panel, with the finished
    file's level when it was finished, and the applied gain (output level minus input level,
    where the input is audible) in a lower one, with the finishing limiter's gain reduction
    there too when there is one. */
juce::Image drawLevelPlot (const LevelHistory& history, const juce::String& title);
} // namespace tidewell::render
