/*
 * Turns interleaved float frames into a compressed file by passing them through a converter, a
 * sample queue, an encoder and a muxer. The constructor sets up that whole chain and writes the
 * container header, so a setting the codec or muxer refuses shows before audio is taken. Each
 * write converts its frames onto the queue and encodes as many full codec frames as the queue then
 * holds, leaving the rest for the next call. Closing empties converter, queue and encoder in that
 * order before the trailer. The stages share one Encoder object, whose destructor also cleans up
 * after a failure halfway through setup.
 */
#include "tidewell-render/files/EncodedFileWriter.h"

#include "foundation/RenderFailure.h"
#include "tidewell-render/files/FfmpegAudio.h"

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>

namespace tidewell::render
{
namespace
{
struct CodecChoice
{
    LossyCodec codec;
    const char* encoder; // FFmpeg's name for the encoder
    const char* muxer; // and for the container
};

// LAME, libopus and libvorbis are the reference encoders; FFmpeg's own AAC encoder is the
// one Debian ships (the others are not free to distribute).
constexpr CodecChoice choices[] = {
    { LossyCodec::mp3, "libmp3lame", "mp3" },
    { LossyCodec::opus, "libopus", "opus" },
    { LossyCodec::vorbis, "libvorbis", "ogg" },
    { LossyCodec::aac, "aac", "ipod" },
};

// A codec absent from the table gets the first row, MP3, so the reference returned is valid for
// any value.
const CodecChoice& choiceFor (LossyCodec codec)
{
    for (const auto& choice : choices)
        if (choice.codec == codec)
            return choice;

    return choices[0];
}

/** Hands the muxer the chapters, each ending where the next starts, the last at the file's end. */
bool addChapters (AVFormatContext& format, const CarriedTags& tags)
{
    for (std::size_t i = 0; i < tags.chapters.size(); ++i)
    {
        // Comes from FFmpeg's allocator because the format context will free it with FFmpeg's own;
        // zeroed, so its metadata starts as an empty dictionary.
        auto* chapter = static_cast<AVChapter*> (av_mallocz (sizeof (AVChapter)));

        if (chapter == nullptr)
            return false;

        const auto& carried = tags.chapters[i];
        chapter->id = static_cast<std::int64_t> (i);
        // A time base of 1/1000 s lets the millisecond starts go in unscaled.
        chapter->time_base = { 1, 1000 };
        chapter->start = carried.startMs;
        // With starts at 0 and 60000 and a length of 90000, the chapters run 0 to 60000 and 60000
        // to 90000. Were the length only 60000, the last would end at 60001, so it is never empty.
        chapter->end = i + 1 < tags.chapters.size() ? tags.chapters[i + 1].startMs : std::max (tags.lengthMs, carried.startMs + 1);

        // The context frees its chapters, this one too once it is in the list.
        if (av_dynarray_add_nofree (&format.chapters, reinterpret_cast<int*> (&format.nb_chapters), chapter) < 0)
        {
            av_free (chapter);
            return false;
        }

        if (! carried.title.empty() && av_dict_set (&chapter->metadata, "title", carried.title.c_str(), 0) < 0)
            return false;
    }

    return true;
}

// libsoxr through libswresample, at 28 bits of precision: soxr's very-high quality.
constexpr int soxrVeryHighPrecisionBits = 28;
} // namespace

// Owns every FFmpeg object of one output. The pointers start null, so destruction works however
// far the constructor got.
struct EncodedFileWriter::Encoder
{
    std::string target;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    SwrContext* converter = nullptr;
    AVAudioFifo* fifo = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    int channels = 0;
    // Position of the next frame to encode, counted in samples per channel at the encoded rate,
    // not the input rate.
    std::int64_t nextPts = 0;
    // True only while the destructor has an output file to close.
    bool headerWritten = false, fileOpen = false;

    ~Encoder()
    {
        freeAudioParts (packet, frame, fifo, converter, codec);

        // Freeing the format context does not close its output file, so that must happen first,
        // while the context still holds the handle.
        if (format != nullptr && fileOpen)
            avio_closep (&format->pb);

        avformat_free_context (format);
    }

    // For failures during setup, reported as bad output; failed() is for those once audio is being
    // written.
    [[noreturn]] void refuse (const std::string& why) const
    {
        throw RenderFailure (ExitCode::badOutput, "cannot encode the output (" + why + "): " + inQuotes (target));
    }

    [[noreturn]] void failed (const std::string& why) const
    {
        throw RenderFailure (ExitCode::renderFailed, "writing the output failed (" + why + "): " + inQuotes (target));
    }

    /** Sends one frame (or, with nullptr, the end) and writes every packet that comes out. */
    void encode (AVFrame* input)
    {
        if (const auto sent = avcodec_send_frame (codec, input); sent < 0)
            failed (ffmpegErrorText (sent));

        for (;;)
        {
            // One frame sent may yield no packet or several. EAGAIN means the encoder wants more
            // input, EOF that it is fully flushed; both end the loop normally. Emptying it here
            // each time leaves it ready to accept the next frame.
            const auto received = avcodec_receive_packet (codec, packet);

            if (received == AVERROR (EAGAIN) || received == AVERROR_EOF)
                return;

            if (received < 0)
                failed (ffmpegErrorText (received));

            // Packets come out timed in the codec's time base, but the muxer may have chosen
            // another for the stream when it wrote the header.
            av_packet_rescale_ts (packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;

            // The muxer takes over the packet's data and leaves it blank, so the same packet can
            // be used on the next turn.
            if (const auto written = av_interleaved_write_frame (format, packet); written < 0)
                failed (ffmpegErrorText (written));
        }
    }

    /** Encodes whole frames from the queue; at the end, the last short one too. */
    void drainQueue (bool atEnd)
    {
        // An encoder that reports a frame size of 0 accepts any count, so blocks of 1024 serve.
        const auto frameSize = codec->frame_size > 0 ? codec->frame_size : 1024;

        // With a frame size of 1152 and 2500 samples queued, two frames go out and 196 samples
        // wait; at the end those 196 go as one short frame. Only the last frame may be short, so
        // atEnd must not be set while more audio is to come.
        while (av_audio_fifo_size (fifo) >= frameSize || (atEnd && av_audio_fifo_size (fifo) > 0))
        {
            const auto count = std::min (frameSize, av_audio_fifo_size (fifo));
            // The encoder may still hold the previous frame's samples, so the frame lets go of
            // them and gets a new buffer. Unreferencing also clears its fields, which is why they
            // are set again each time.
            av_frame_unref (frame);
            frame->nb_samples = count;
            frame->format = codec->sample_fmt;
            frame->sample_rate = codec->sample_rate;

            if (av_channel_layout_copy (&frame->ch_layout, &codec->ch_layout) < 0 || av_frame_get_buffer (frame, 0) < 0)
                failed ("out of memory");

            av_audio_fifo_read (fifo, reinterpret_cast<void**> (frame->data), count);
            frame->pts = nextPts;
            nextPts += count;
            encode (frame);
        }
    }

    /** Converts (and, where the codec needs another rate, resamples) into the queue. */
    void queue (const float* interleaved, int frames)
    {
        // An upper bound that includes what the resampler already holds, so the queue can be
        // enlarged before anything is converted.
        const auto capacity = swr_get_out_samples (converter, frames);

        if (capacity < 0 || av_audio_fifo_realloc (fifo, av_audio_fifo_size (fifo) + capacity) < 0)
            failed ("out of memory");

        const auto* in = reinterpret_cast<const std::uint8_t*> (interleaved);
        // Interleaved input is a single plane, so one pointer is enough. A null pointer asks the
        // converter for its remaining samples.
        const auto converted = convertOntoQueue (converter, fifo, channels, codec->sample_fmt, capacity, interleaved != nullptr ? &in : nullptr, frames);

        if (! converted)
            failed ("out of memory");

        if (*converted < 0)
            failed (ffmpegErrorText (*converted));
    }
};

// MP3 input at 96000 Hz is encoded at 48000 and at 44100 stays as it is; AAC is lowered only above
// 96000.
int EncodedFileWriter::encodedRateFor (LossyCodec codec, int sampleRate) noexcept
{
    constexpr int opusRate = 48000, highestMp3Rate = 48000, highestAacRate = 96000;

    switch (codec)
    {
        case LossyCodec::opus: return opusRate;
        case LossyCodec::mp3: return sampleRate > highestMp3Rate ? highestMp3Rate : sampleRate;
        case LossyCodec::aac: return sampleRate > highestAacRate ? highestAacRate : sampleRate;
        case LossyCodec::vorbis: return sampleRate;
    }

    return sampleRate;
}

EncodedFileWriter::EncodedFileWriter (const std::string& path, const std::string& targetPath, const EncodingSettings& settings,
                                      int channels, double sampleRate, const CarriedTags* chapters)
    : encoder (std::make_unique<Encoder>())
{
    // If anything below throws, this object is already owned by the member, so its destructor
    // releases what was built.
    auto& e = *encoder;
    e.target = targetPath;

    // FFmpeg's own messages would land among the tool's; its failures come back as errors.
    av_log_set_level (AV_LOG_QUIET);
    e.channels = channels;
    const auto& choice = choiceFor (settings.codec);
    const auto inputRate = static_cast<int> (sampleRate);
    const auto* codec = avcodec_find_encoder_by_name (choice.encoder);

    if (codec == nullptr)
        e.refuse (std::string ("this FFmpeg has no ") + choice.encoder + " encoder");

    if (avformat_alloc_output_context2 (&e.format, nullptr, choice.muxer, nullptr) < 0 || e.format == nullptr)
        e.refuse (std::string ("this FFmpeg cannot write ") + choice.muxer + " files");

    e.codec = avcodec_alloc_context3 (codec);
    e.frame = av_frame_alloc();
    e.packet = av_packet_alloc();

    if (e.codec == nullptr || e.frame == nullptr || e.packet == nullptr)
        e.refuse ("out of memory");

    av_channel_layout_default (&e.codec->ch_layout, channels);
    e.codec->sample_rate = encodedRateFor (settings.codec, inputRate);
    // One tick per sample, so the running sample count serves directly as a frame's timestamp.
    e.codec->time_base = { 1, e.codec->sample_rate };
    e.codec->sample_fmt = codec->sample_fmts != nullptr ? codec->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;

    // Float in, where the encoder takes it, so that nothing is rounded on the way.
    for (const auto* fmt = codec->sample_fmts; fmt != nullptr && *fmt != AV_SAMPLE_FMT_NONE; ++fmt)
        if (*fmt == AV_SAMPLE_FMT_FLTP || *fmt == AV_SAMPLE_FMT_FLT)
            e.codec->sample_fmt = *fmt;

    if (settings.codec == LossyCodec::mp3 && settings.variableBitRate)
    {
        // Variable rate is asked for by quality, not bit rate: 128 kb/s lies nearest LAME's 130
        // average, so quality 5 is passed, scaled to FFmpeg's lambda units.
        e.codec->flags |= AV_CODEC_FLAG_QSCALE;
        e.codec->global_quality = FF_QP2LAMBDA * lameQualityFor (settings.bitRateKbps);
    }
    else
    {
        e.codec->bit_rate = static_cast<std::int64_t> (settings.bitRateKbps) * 1000;
    }

    // Such containers keep the codec's setup data in their own header instead of the stream. The
    // encoder must know before it is opened.
    if (e.format->oformat->flags & AVFMT_GLOBALHEADER)
        e.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;

    if (const auto opened = avcodec_open2 (e.codec, codec, nullptr); opened < 0)
        e.refuse (std::string (codecName (settings.codec)) + " at " + std::to_string (settings.bitRateKbps) + " kb/s, "
                  + std::to_string (channels) + " channels, " + std::to_string (e.codec->sample_rate) + " Hz: " + ffmpegErrorText (opened));

    // The stream's parameters are copied only after the encoder is opened, since opening fills in
    // its setup data and frame size.
    e.stream = avformat_new_stream (e.format, nullptr);

    if (e.stream == nullptr || avcodec_parameters_from_context (e.stream->codecpar, e.codec) < 0)
        e.refuse ("out of memory");

    // Only a proposal: writing the header may replace it.
    e.stream->time_base = e.codec->time_base;

    AVChannelLayout inputLayout {};
    av_channel_layout_default (&inputLayout, channels);
    const auto configured = swr_alloc_set_opts2 (&e.converter, &e.codec->ch_layout, e.codec->sample_fmt, e.codec->sample_rate,
                                                 &inputLayout, AV_SAMPLE_FMT_FLT, inputRate, 0, nullptr);
    av_channel_layout_uninit (&inputLayout);

    if (configured < 0 || e.converter == nullptr)
        e.refuse ("out of memory");

    // The converter's options take effect at swr_init, so they have to be set before it.
    av_opt_set_int (e.converter, "resampler", SWR_ENGINE_SOXR, 0);
    av_opt_set_int (e.converter, "precision", soxrVeryHighPrecisionBits, 0);

    if (const auto ready = swr_init (e.converter); ready < 0)
        e.refuse ("no converter to " + std::to_string (e.codec->sample_rate) + " Hz: " + ffmpegErrorText (ready));

    // Room for two codec frames to begin with; queue() enlarges it as needed.
    e.fifo = av_audio_fifo_alloc (e.codec->sample_fmt, channels, std::max (e.codec->frame_size, 1024) * 2);

    if (e.fifo == nullptr)
        e.refuse ("out of memory");

    // The M4A muxer reads the file back by this name to move its index ahead of the audio.
    e.format->url = av_strdup (path.c_str());

    // The output has to be open before the header is written, and everything the header describes,
    // chapters included, must be in the context by then.
    if (const auto opened = avio_open (&e.format->pb, path.c_str(), AVIO_FLAG_WRITE); opened < 0)
        e.refuse (ffmpegErrorText (opened));

    e.fileOpen = true;
    AVDictionary* muxerOptions = nullptr;

    // Podcast apps play an M4A while it downloads only with its index ahead of the audio.
    if (settings.codec == LossyCodec::aac)
        av_dict_set (&muxerOptions, "movflags", "+faststart", 0);

    // The muxer writes them as a chapter track and a Nero chapter list, which players read.
    if (settings.codec == LossyCodec::aac && chapters != nullptr && ! addChapters (*e.format, *chapters))
    {
        av_dict_free (&muxerOptions);
        e.refuse ("out of memory");
    }

    const auto written = avformat_write_header (e.format, &muxerOptions);
    av_dict_free (&muxerOptions);

    if (written < 0)
        e.refuse (ffmpegErrorText (written));

    e.headerWritten = true;
}

EncodedFileWriter::~EncodedFileWriter() = default;

int EncodedFileWriter::encodedSampleRate() const noexcept { return encoder->codec->sample_rate; }

void EncodedFileWriter::write (const float* interleaved, int frames)
{
    // A zero count must not reach the converter, where null input with no frames means flushing;
    // only close() does that.
    if (frames <= 0)
        return;

    encoder->queue (interleaved, frames);
    encoder->drainQueue (false);
}

void EncodedFileWriter::close()
{
    // Call once, after the last write: the encoder accepts no more frames once it has been sent
    // the end.
    auto& e = *encoder;

    // What the resampler still holds, then the short last frame, then the encoder's own tail.
    if (swr_get_delay (e.converter, e.codec->sample_rate) > 0)
        e.queue (nullptr, 0);

    e.drainQueue (true);
    e.encode (nullptr);

    if (const auto finished = av_write_trailer (e.format); finished < 0)
        e.failed (ffmpegErrorText (finished));

    // Cleared first, so the destructor leaves the file alone even when closing it fails and
    // throws.
    e.fileOpen = false;

    if (const auto closed = avio_closep (&e.format->pb); closed < 0)
        e.failed (ffmpegErrorText (closed));
}
} // namespace tidewell::render
