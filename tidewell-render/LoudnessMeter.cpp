/*
 * Streams interleaved float frames into a libebur128 state and turns its figures into a Loudness.
 * The constructor makes the state, add feeds it block by block, and result reads the figures for
 * everything added so far.
 */
#include "LoudnessMeter.h"

#include "RenderFailure.h"

#include <ebur128.h>

#include <cmath>

namespace tidewell::render
{
namespace
{
constexpr int everyMeasure = EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_TRUE_PEAK | EBUR128_MODE_SAMPLE_PEAK;

// Peaks arrive as linear amplitudes: 1.0 gives 0 dB, 0.5 about -6.02 dB, and digital silence minus
// infinity.
double toDecibels (double linear) { return linear > 0.0 ? 20.0 * std::log10 (linear) : -HUGE_VAL; }

// libebur128 gives minus infinity when gating leaves no block, which becomes an absent value here.
std::optional<double> finite (double value)
{
    return std::isfinite (value) ? std::optional<double> (value) : std::nullopt;
}
} // namespace

void LoudnessMeter::Release::operator() (ebur128_state* meter) const noexcept { ebur128_destroy (&meter); }

LoudnessMeter::LoudnessMeter (int channels, double sampleRate)
    : state (ebur128_init (static_cast<unsigned> (channels), static_cast<unsigned long> (sampleRate), everyMeasure)),
      channelCount (channels)
{
    if (state == nullptr)
        throw RenderFailure (ExitCode::internalError, "cannot start the loudness meter");
}

LoudnessMeter::~LoudnessMeter() = default;

void LoudnessMeter::add (const float* interleaved, int frames)
{
    if (frames > 0 && ebur128_add_frames_float (state.get(), interleaved, static_cast<std::size_t> (frames)) != EBUR128_SUCCESS)
        throw RenderFailure (ExitCode::internalError, "the loudness meter ran out of memory");
}

Loudness LoudnessMeter::result() const
{
    Loudness measured;
    double value = 0.0;

    if (ebur128_loudness_global (state.get(), &value) == EBUR128_SUCCESS)
        measured.integratedLufs = finite (value);

    // The range is asked for only after an integrated figure exists, so a fully gated signal
    // leaves both absent.
    if (measured.integratedLufs && ebur128_loudness_range (state.get(), &value) == EBUR128_SUCCESS)
        measured.rangeLu = finite (value);

    double truePeak = 0.0, samplePeak = 0.0;

    // Peaks are kept per channel, and the loudest channel sets the file's figure.
    for (int ch = 0; ch < channelCount; ++ch)
    {
        if (ebur128_true_peak (state.get(), static_cast<unsigned> (ch), &value) == EBUR128_SUCCESS)
            truePeak = std::max (truePeak, value);

        if (ebur128_sample_peak (state.get(), static_cast<unsigned> (ch), &value) == EBUR128_SUCCESS)
            samplePeak = std::max (samplePeak, value);
    }

    measured.truePeakDb = toDecibels (truePeak);
    measured.samplePeakDb = toDecibels (samplePeak);
    return measured;
}
} // namespace tidewell::render
