#pragma once

#include <vector>

namespace tidewell::render
{
/** Streams a signal's peak, RMS and short-term level: the RMS of 400 ms windows, one every
    100 ms. Memory grows by one number per 100 ms of audio. */
class LevelMeter
{
public:
    static constexpr double hopSeconds = 0.1;
    static constexpr int hopsPerWindow = 4; // 400 ms windows
    static constexpr float silenceFloorDb = -60.0f;

    explicit LevelMeter (double sampleRate);

    /** Adds interleaved frames; the level of a frame is the mean square over its channels. */
    void add (const float* interleaved, int channels, int frames) noexcept;

    float peakDb() const noexcept;
    float rmsDb() const noexcept;

    /** Short-term level of each complete 400 ms window, in dBFS, in time order. */
    std::vector<float> windowLevelsDb() const;

    /** Standard deviation in dB of the window levels at or above the silence floor. */
    float spreadDb() const;

    double windowCentreSeconds (int windowIndex) const noexcept;

private:
    int hopFrames;
    double sampleRate;
    double hopEnergy = 0.0, totalEnergy = 0.0;
    int framesInHop = 0;
    long long totalFrames = 0;
    float peak = 0.0f;
    std::vector<double> hopMeanSquares;
};

/** Applied gain per window (output level minus input level) where the input is above the silence floor. */
struct GainRange
{
    float lowestDb = 0.0f, highestDb = 0.0f;
    bool measured = false;
};

GainRange appliedGainRange (const std::vector<float>& inputWindowsDb, const std::vector<float>& outputWindowsDb);

float toDecibels (double meanSquare) noexcept;
} // namespace tidewell::render
