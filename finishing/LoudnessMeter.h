#pragma once

#include "finishing/TruePeakDetector.h"

#include <ebur128.h>

#include <memory>
#include <optional>
#include <vector>

namespace tidewell::render
{
/** What a loudness measurement found. A figure is absent when it could not be measured:
    integrated loudness and loudness range when the signal is too short or too quiet (every
    block gated out), the peaks of silence, and the peaks when they were not asked for. */
struct Loudness
{
    std::optional<double> integratedLufs, rangeLu;
    std::optional<double> truePeakDb, samplePeakDb; // dBTP, dBFS
};

/** ITU-R BS.1770 loudness with the EBU R128 gating, loudness range, true peak (four times
    oversampled) and sample peak, streamed. libebur128 measures the loudness and, if asked,
    the peaks; otherwise the limiter's own four-times detector finds the true peak, which is
    several times faster and reads the same at rates below 96 kHz (where libebur128 also
    oversamples four times; above, it oversamples less and reads differently). */
class LoudnessMeter
{
public:
    enum class Peaks
    {
        ownDetector,
        libebur128,
        notMeasured, // integrated loudness alone: no peaks, no range
    };

    /** How the loudness blocks are kept: `exact`, every block (memory grows with the file,
        about 5 MB an hour), or `bounded`, a histogram of 0.1 LU steps (the same memory
        whatever the length, readings within a few hundredths of a LU). */
    enum class Blocks
    {
        exact,
        bounded,
    };

    LoudnessMeter (int channels, double sampleRate, Peaks peaks = Peaks::libebur128, Blocks blocks = Blocks::exact);

    /** The peak measurement a finished file is checked with at this rate. */
    static Peaks peaksForFinishing (double sampleRate) noexcept;
    ~LoudnessMeter();

    LoudnessMeter (const LoudnessMeter&) = delete;
    LoudnessMeter& operator= (const LoudnessMeter&) = delete;

    void add (const float* interleaved, int frames);
    Loudness result() const;

    /** Each frame's true peak (linear, over the channels) from the last add(), when the
        meter's own detector measures the peaks. */
    const float* lastFramePeaks() const noexcept { return framePeaks.data(); }

private:
    struct Release
    {
        void operator() (ebur128_state* state) const noexcept;
    };

    static constexpr int maxChannels = 2;

    std::unique_ptr<ebur128_state, Release> state;
    int channelCount;
    Peaks peakSource;
    TruePeakDetector detector;
    std::vector<float> planar, framePeaks;
    float truePeak = 0.0f, samplePeak = 0.0f;
};
} // namespace tidewell::render
