/*
 * Small helpers over FFmpeg's C interface that report failures through return values, leaving the
 * caller to word and throw the error.
 */
#include "tidewell-render/files/FfmpegAudio.h"

extern "C"
{
#include <libavutil/error.h>
#include <libavutil/mem.h>
#include <libavutil/samplefmt.h>
}

#include <algorithm>
#include <array>

namespace tidewell::render
{
std::string ffmpegErrorText (int error)
{
    std::array<char, AV_ERROR_MAX_STRING_SIZE> text {};
    av_strerror (error, text.data(), text.size());
    return text.data();
}

std::optional<int> convertOntoQueue (SwrContext* converter, AVAudioFifo* fifo, int channels, AVSampleFormat format, int capacity,
                                     const std::uint8_t** in, int frames)
{
    std::array<std::uint8_t*, 8> planes {};

    // Asks for at least one sample, because FFmpeg rejects a count of zero and that would look
    // like lack of memory.
    if (av_samples_alloc (planes.data(), nullptr, channels, std::max (capacity, 1), format, 0) < 0)
        return std::nullopt;

    const auto converted = swr_convert (converter, planes.data(), capacity, in, frames);

    // Zero or an error code adds nothing to the queue and is returned as it is.
    if (converted > 0)
        av_audio_fifo_write (fifo, reinterpret_cast<void**> (planes.data()), converted);

    // All planes share one allocation starting at the first, so this frees them all.
    av_freep (&planes[0]);
    return converted;
}

void freeAudioParts (AVPacket*& packet, AVFrame*& frame, AVAudioFifo*& fifo, SwrContext*& converter, AVCodecContext*& codec)
{
    av_packet_free (&packet);
    av_frame_free (&frame);

    if (fifo != nullptr)
        av_audio_fifo_free (fifo);

    swr_free (&converter);
    avcodec_free_context (&codec);
}
} // namespace tidewell::render
