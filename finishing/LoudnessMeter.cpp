/*
 * Feeds interleaved blocks to libebur128 for the gated loudness and takes the peaks either from it
 * or from a detector of its own, as chosen at construction. add() updates the running loudness
 * state and peaks, and result() only reads them, so it may be asked between blocks. A figure that
 * is not finite is reported as absent.
 */
#include "finishing/LoudnessMeter.h"

#include "finishing/Decibels.h"
#include "finishing/LargestMagnitude.h"
#include "foundation/RenderFailure.h"

#include <ebur128.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace tidewell::render
{
namespace
{
constexpr int loudnessMeasures = EBUR128_MODE_I | EBUR128_MODE_LRA;
constexpr int peakMeasures = EBUR128_MODE_TRUE_PEAK | EBUR128_MODE_SAMPLE_PEAK;
// At exactly 96 kHz the choice already falls to libebur128, since the comparison with this rate is
// strict.
constexpr double ratesMeasuredAlike = 96000.0;

/** libebur128 reports what it cannot measure as -inf, and so is silence's level in dB. */
std::optional<double> finite (double value)
{
    return std::isfinite (value) ? std::optional<double> (value) : std::nullopt;
}
} // namespace

// ebur128_destroy wants the address of the pointer and nulls it; here that is only the parameter's
// copy, which the unique_ptr no longer needs.
void LoudnessMeter::Release::operator() (ebur128_state* meter) const noexcept { ebur128_destroy (&meter); }

LoudnessMeter::LoudnessMeter (int channels, double sampleRate, Peaks peaks, Blocks blocks)
    : state (ebur128_init (static_cast<unsigned> (channels), static_cast<unsigned long> (sampleRate),
                           (peaks == Peaks::notMeasured ? EBUR128_MODE_I : loudnessMeasures | (peaks == Peaks::libebur128 ? peakMeasures : 0))
                               | (blocks == Blocks::bounded ? EBUR128_MODE_HISTOGRAM : 0))),
      channelCount (channels),
      peakSource (peaks)
{
    // add() keeps its channel pointers in an array of maxChannels, so more channels must be
    // refused here. A state that did start is still freed on this throw, because its unique_ptr
    // member is already constructed.
    if (state == nullptr || channels > maxChannels)
        throw RenderFailure (ExitCode::internalError, "cannot start the loudness meter");

    detector.prepare (channels);
}

LoudnessMeter::Peaks LoudnessMeter::peaksForFinishing (double sampleRate) noexcept
{
    return sampleRate < ratesMeasuredAlike ? Peaks::ownDetector : Peaks::libebur128;
}

LoudnessMeter::~LoudnessMeter() = default;

void LoudnessMeter::add (const float* interleaved, int frames)
{
    // Skipping empty blocks also keeps a negative count from turning into a huge std::size_t.
    if (frames > 0 && ebur128_add_frames_float (state.get(), interleaved, static_cast<std::size_t> (frames)) != EBUR128_SUCCESS)
        throw RenderFailure (ExitCode::internalError, "the loudness meter ran out of memory");

    if (peakSource != Peaks::ownDetector || frames <= 0)
        return;

    // Grows to the largest block once, then stays.
    planar.resize (std::max (planar.size(), static_cast<std::size_t> (frames * channelCount)));
    framePeaks.resize (std::max (framePeaks.size(), static_cast<std::size_t> (frames)));
    std::array<const float*, maxChannels> channels {};
    samplePeak = largestMagnitude (interleaved, frames * channelCount, samplePeak);

    for (int ch = 0; ch < channelCount; ++ch)
    {
        // Channels are packed by this block's length, not by the vector's size: with 480 frames,
        // channel 1 starts at 480 even if an earlier block was longer.
        auto* destination = planar.data() + static_cast<std::ptrdiff_t> (ch) * frames;

        for (int i = 0; i < frames; ++i)
            destination[i] = interleaved[i * channelCount + ch];

        channels[static_cast<std::size_t> (ch)] = destination;
    }

    detector.process (channels.data(), frames, framePeaks.data());
    // Only the first `frames` entries belong to this block; after a longer one, the rest still
    // hold its old peaks.
    truePeak = std::max (truePeak, *std::max_element (framePeaks.begin(), framePeaks.begin() + frames));
}

Loudness LoudnessMeter::result() const
{
    Loudness measured;
    double value = 0.0;

    if (ebur128_loudness_global (state.get(), &value) == EBUR128_SUCCESS)
        measured.integratedLufs = finite (value);

    // The range is asked for only when there is a loudness, and not for notMeasured, whose state
    // was opened without EBUR128_MODE_LRA.
    if (measured.integratedLufs && peakSource != Peaks::notMeasured && ebur128_loudness_range (state.get(), &value) == EBUR128_SUCCESS)
        measured.rangeLu = finite (value);

    double truePeakLinear = static_cast<double> (truePeak), samplePeakLinear = static_cast<double> (samplePeak);

    // With libebur128 as the source, both members are still 0 and the loudest channel decides.
    // Otherwise the loop never runs, and notMeasured leaves zeros that end up as absent peaks.
    for (int ch = 0; peakSource == Peaks::libebur128 && ch < channelCount; ++ch)
    {
        if (ebur128_true_peak (state.get(), static_cast<unsigned> (ch), &value) == EBUR128_SUCCESS)
            truePeakLinear = std::max (truePeakLinear, value);

        if (ebur128_sample_peak (state.get(), static_cast<unsigned> (ch), &value) == EBUR128_SUCCESS)
            samplePeakLinear = std::max (samplePeakLinear, value);
    }

    measured.truePeakDb = finite (decibelsFromGain (truePeakLinear));
    measured.samplePeakDb = finite (decibelsFromGain (samplePeakLinear));
    return measured;
}
} // namespace tidewell::render
