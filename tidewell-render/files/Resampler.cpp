/*
 * Converts a pulled stream of frames to another rate, block by block. A read hands libsoxr what is
 * left of the current input block, fetches a new block once that is used up, and goes on until the
 * caller's buffer is full or the converter is drained. The block position and end flags persist
 * between reads, so one read can stop in mid-block and the next goes on from there.
 */
#include "tidewell-render/files/Resampler.h"

#include "foundation/RenderFailure.h"

#include <soxr.h>

#include <cmath>
#include <string>

namespace tidewell::render
{
namespace
{
constexpr int sourceBlockFrames = 4096;
} // namespace

void Resampler::Release::operator() (soxr* resampler) const noexcept { soxr_delete (resampler); }

Resampler::Resampler (int channels, double fromHz, double toHz, Source source)
    : channelCount (channels), ratio (toHz / fromHz), pull (std::move (source)),
      input (static_cast<std::size_t> (sourceBlockFrames * channels))
{
    soxr_error_t error = nullptr;
    const auto io = soxr_io_spec (SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const auto quality = soxr_quality_spec (SOXR_VHQ, 0);
    state.reset (soxr_create (fromHz, toHz, static_cast<unsigned> (channels), &error, &io, &quality, nullptr));

    if (error != nullptr || state == nullptr)
        throw RenderFailure (ExitCode::usage, "cannot change the rate from " + std::to_string (std::lround (fromHz)) + " to " + std::to_string (std::lround (toHz)) + " Hz (" + (error != nullptr ? error : "libsoxr") + ")");
}

Resampler::~Resampler() = default;

long long Resampler::convertedLength (long long frames) const noexcept
{
    // 1000 frames from 44100 to 48000 Hz give 1088.4, rounded to 1088.
    return static_cast<long long> (std::llround (static_cast<double> (frames) * ratio));
}

int Resampler::read (float* interleaved, int frames)
{
    int produced = 0;

    while (produced < frames && ! flushed)
    {
        if (inputUsed == inputFrames && ! sourceEnded)
        {
            inputFrames = pull (input.data(), sourceBlockFrames);
            inputUsed = 0;
            // Once the source has returned 0 it is not called again.
            sourceEnded = inputFrames == 0;
        }

        std::size_t used = 0, made = 0;
        // A null input tells libsoxr that no more is coming, which makes it release the frames its
        // filter still holds.
        const auto* in = sourceEnded ? nullptr : input.data() + inputUsed * channelCount;
        const auto available = sourceEnded ? 0 : static_cast<std::size_t> (inputFrames - inputUsed);
        const auto error = soxr_process (state.get(), in, available, &used, interleaved + produced * channelCount,
                                         static_cast<std::size_t> (frames - produced), &made);

        if (error != nullptr)
            throw RenderFailure (ExitCode::renderFailed, std::string ("changing the rate failed (") + error + ")");

        // libsoxr may take fewer frames than offered; the rest stays in the block for the next
        // pass.
        inputUsed += static_cast<int> (used);
        produced += static_cast<int> (made);

        // At the end libsoxr gives out what it holds until it has nothing left.
        if (sourceEnded && made == 0)
            flushed = true;
    }

    return produced;
}
} // namespace tidewell::render
