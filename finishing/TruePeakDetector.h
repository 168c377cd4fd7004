#pragma once

#include "finishing/TruePeakKernels.h"

#include <array>
#include <vector>

namespace tidewell::render
{
/** The peak of a signal between its samples: the signal is upsampled four times by a
    polyphase FIR (a windowed sinc with twelve taps per phase, as loudness meters do it) and
    the largest magnitude of the four values per input frame, over every channel, is the
    frame's true peak. The value reported for input frame n belongs to the signal around
    frame n - delayFrames. Allocates only in prepare(). */
class TruePeakDetector
{
public:
    static constexpr int oversampling = 4;
    static constexpr int tapsPerPhase = 12;

    /** Frames by which a reported peak trails the input frame it is reported for. */
    static constexpr int delayFrames = tapsPerPhase / 2;

    /** Input frames on either side of a peak that the interpolation draws on. */
    static constexpr int reachFrames = tapsPerPhase / 2;

    /** How many frames are filtered at once: as many as the machine's widest vectors take, or
        four, as every machine does (tests compare the two). */
    enum class Lanes
    {
        widestAvailable,
        four,
    };

    void prepare (int numChannels, Lanes lanes = Lanes::widestAvailable);
    void reset() noexcept;

    /** Writes one linked true peak (linear) per frame into `peaks`. */
    void process (const float* const* channels, int frames, float* peaks) noexcept;

    /** The interpolation filter's taps for one phase, oldest input frame first. */
    static const std::array<float, tapsPerPhase>& phaseTaps (int phase) noexcept;

private:
    static constexpr int chunkFrames = 256, maxLanes = 8;

    truePeakKernels::Kernel peaksOfChunk = nullptr; // chosen in prepare()
    int channelCount = 0;
    std::vector<float> history; // per channel, the last tapsPerPhase - 1 input frames
};
} // namespace tidewell::render
