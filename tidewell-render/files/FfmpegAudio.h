#pragma once

// What the FFmpeg decoder and encoder (DecodedFileReader, EncodedFileWriter) do alike: the
// text of an FFmpeg error, converted samples onto a queue, and letting their parts go.
extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavutil/audio_fifo.h>
#include <libswresample/swresample.h>
}

#include <cstdint>
#include <optional>
#include <string>

namespace tidewell::render
{
/** FFmpeg's own words for an error it returned. */
std::string ffmpegErrorText (int error);

/** Converts `frames` frames from `in` (nullptr: what the converter still holds) into at most
    `capacity` frames of `format` and adds them to the queue, which must have room for them.
    Says how many it added, FFmpeg's error where the conversion failed, or nothing where
    there was no memory for the converted samples. */
std::optional<int> convertOntoQueue (SwrContext* converter, AVAudioFifo* fifo, int channels, AVSampleFormat format, int capacity,
                                     const std::uint8_t** in, int frames);

/** Frees the packet, frame, queue, converter and codec, each where it is there at all. */
void freeAudioParts (AVPacket*& packet, AVFrame*& frame, AVAudioFifo*& fifo, SwrContext*& converter, AVCodecContext*& codec);
} // namespace tidewell::render
