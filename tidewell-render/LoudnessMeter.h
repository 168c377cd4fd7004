#pragma once

#include <ebur128.h>

#include <cmath>
#include <memory>
#include <optional>

namespace tidewell::render
{
/** What a loudness measurement found; integrated loudness and loudness range are absent
    when the signal is too short or too quiet to measure (every 400 ms block gated out). */
struct Loudness
{
    std::optional<double> integratedLufs, rangeLu;
    double truePeakDb = -HUGE_VAL, samplePeakDb = -HUGE_VAL; // dBTP, dBFS
};

/** ITU-R BS.1770 loudness with the EBU R128 gating, loudness range, true peak (four times
    oversampled) and sample peak, streamed: libebur128 does the measuring. */
class LoudnessMeter
{
public:
    LoudnessMeter (int channels, double sampleRate);
    ~LoudnessMeter();

    LoudnessMeter (const LoudnessMeter&) = delete;
    LoudnessMeter& operator= (const LoudnessMeter&) = delete;

    void add (const float* interleaved, int frames);
    Loudness result() const;

private:
    struct Release
    {
        void operator() (ebur128_state* state) const noexcept;
    };

    std::unique_ptr<ebur128_state, Release> state;
    int channelCount;
};
} // namespace tidewell::render
