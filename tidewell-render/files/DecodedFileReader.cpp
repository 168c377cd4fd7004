/*
 * Decodes the audio of a media file through FFmpeg into interleaved float frames, and reads the
 * chapters of its container. The constructor opens and checks everything and decodes the first
 * frames, so a file that cannot be used fails there with RenderFailure. After that read() asks
 * fill() for frames: packets go from the container to the decoder, decoded frames through the
 * converter into a queue, and read() takes from that queue. Decoder holds the FFmpeg objects and
 * the state of this chain, which runs forward only.
 */
#include "tidewell-render/files/DecodedFileReader.h"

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
#include <cmath>
#include <filesystem>

namespace tidewell::render
{
namespace
{
// The containers and codecs people deliver speech and music in; nothing that reads a
// playlist, a list of other files or an image sequence.
constexpr const char* allowedFormats = "mov,mp4,m4a,3gp,3g2,mj2,matroska,webm,mp3,ogg,aac,flac,wav,w64,aiff,caf,asf,avi,mpegts,mpeg,flv,amr";
// Matched against decoder names, so libopus has to be listed for the constructor's choice of it to
// open. The list is applied twice, to the container and to the decoder.
constexpr const char* allowedCodecs = "aac,aac_latm,mp3,mp3float,mp2,mp2float,mp1,opus,libopus,vorbis,flac,alac,ac3,eac3,wmav1,wmav2,amrnb,amrwb,"
                                      "pcm_s16le,pcm_s16be,pcm_s24le,pcm_s24be,pcm_s32le,pcm_s32be,pcm_f32le,pcm_f32be,pcm_f64le,pcm_u8,pcm_alaw,pcm_mulaw";

/** Opens the file under the lists of containers and codecs, from local files alone. */
int openWhitelisted (AVFormatContext** format, const std::string& path)
{
    AVDictionary* options = nullptr;
    av_dict_set (&options, "format_whitelist", allowedFormats, 0);
    av_dict_set (&options, "codec_whitelist", allowedCodecs, 0);
    // Containers can refer to other resources; with this list FFmpeg opens none of them over a
    // network protocol.
    av_dict_set (&options, "protocol_whitelist", "file", 0);
    *format = avformat_alloc_context();

    if (*format == nullptr)
    {
        av_dict_free (&options);
        return AVERROR (ENOMEM);
    }

    // "file:" keeps a name with a colon in it from being taken for a protocol.
    const auto url = "file:" + path;
    // On failure FFmpeg frees the context and sets the pointer to null, so callers have nothing to
    // close. The options are freed either way, since the call hands back those it did not use.
    const auto opened = avformat_open_input (format, url.c_str(), nullptr, &options);
    av_dict_free (&options);
    return opened;
}
} // namespace

// Chapters are an extra, so a failure gives an empty list instead of an exception. Times and
// titles come back as the file has them, unsorted and uncleaned; cleanChapters is the step that
// puts them in order.
std::vector<CarriedTags::Chapter> readContainerChapters (const std::string& path)
{
    av_log_set_level (AV_LOG_QUIET);
    std::vector<CarriedTags::Chapter> chapters;
    std::error_code error;

    // Leaves out folders and also named pipes, on which opening could wait without end.
    if (! std::filesystem::is_regular_file (path, error))
        return chapters;

    AVFormatContext* format = nullptr;

    if (openWhitelisted (&format, path) < 0)
        return chapters;

    for (unsigned int i = 0; i < format->nb_chapters && chapters.size() < mostChapters; ++i)
    {
        const auto* chapter = format->chapters[i];

        // A time base that is not positive cannot be converted, and a chapter without a start has
        // no place in the list.
        if (chapter->time_base.num <= 0 || chapter->time_base.den <= 0 || chapter->start == AV_NOPTS_VALUE)
            continue;

        const auto* title = av_dict_get (chapter->metadata, "title", nullptr, 0);
        // A start of 441000 in units of 1/44100 s becomes 10000 ms. The title is copied into a
        // std::string, so it outlives the container closed below.
        chapters.push_back ({ av_rescale_q (chapter->start, chapter->time_base, { 1, 1000 }), title != nullptr && title->value != nullptr ? title->value : "" });
    }

    avformat_close_input (&format);
    return chapters;
}

// Owns every FFmpeg object of one open file. The pointers start as null and the object is complete
// before the reader's constructor body runs, so a throw halfway through opening still releases
// what exists by then.
struct DecodedFileReader::Decoder
{
    std::string path, shown;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwrContext* converter = nullptr;
    AVAudioFifo* fifo = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    int streamIndex = -1, channelCount = 0;
    // Both count sample frames. A length of 0 means the file gave none; framesLeft stays at -1
    // when read() is not to cut the end.
    std::int64_t length = 0, framesLeft = -1; // framesLeft: where the container's length is exact
    // The container runs out first, while the decoder may still hold delayed frames; only
    // decoderEnded means that nothing more will reach the queue.
    bool demuxerEnded = false, decoderEnded = false;

    ~Decoder()
    {
        freeAudioParts (packet, frame, fifo, converter, codec);
        avformat_close_input (&format);
    }

    [[noreturn]] void badInput (const std::string& problem) const
    {
        // Messages carry the shown name, which may differ from the path that was opened.
        throw RenderFailure (ExitCode::badInput, problem + ": " + inQuotes (shown));
    }

    [[noreturn]] void damaged (int error) const
    {
        badInput ("the input stopped being readable (" + ffmpegErrorText (error) + ")");
    }

    void convert (const AVFrame& decoded)
    {
        // The converter was set up for one rate and channel count and cannot follow a change.
        if (decoded.sample_rate != codec->sample_rate || decoded.ch_layout.nb_channels != channelCount)
            badInput ("the input changes its sample rate or channels midway, which cannot be leveled");

        // Input and output rates are equal, so a decoded frame adds at most its own nb_samples to
        // the queue.
        if (av_audio_fifo_realloc (fifo, av_audio_fifo_size (fifo) + decoded.nb_samples) < 0)
            badInput ("out of memory");

        const auto converted = convertOntoQueue (converter, fifo, channelCount, AV_SAMPLE_FMT_FLT, decoded.nb_samples,
                                                 const_cast<const std::uint8_t**> (decoded.extended_data), decoded.nb_samples);

        if (! converted)
            badInput ("out of memory");

        if (*converted < 0)
            damaged (*converted);
    }

    /** Decodes until the queue holds `frames` frames or the stream has ended. */
    void fill (int frames)
    {
        // Frames are taken out before packets are put in, as one packet can yield several frames
        // or none. The queue may end up fuller than asked: a 1024-sample frame answers fill (512)
        // and leaves 512 for the next call.
        while (av_audio_fifo_size (fifo) < frames && ! decoderEnded)
        {
            const auto received = avcodec_receive_frame (codec, frame);

            if (received == 0)
            {
                convert (*frame);
                av_frame_unref (frame);
                continue;
            }

            if (received == AVERROR_EOF)
            {
                decoderEnded = true;
                break;
            }

            // EAGAIN is the decoder asking for more input; any other error ends the read.
            if (received != AVERROR (EAGAIN))
                damaged (received);

            if (demuxerEnded)
            {
                decoderEnded = true; // drained already
                break;
            }

            sendNextPacket();
        }
    }

    // Hands over one packet of the chosen stream, or the end of the stream. It does not wait for a
    // frame, which is why fill() loops.
    void sendNextPacket()
    {
        for (;;)
        {
            const auto read = av_read_frame (format, packet);

            if (read == AVERROR_EOF)
            {
                demuxerEnded = true;
                // The null packet tells the decoder to drain: it gives out the frames it still
                // holds and then reports AVERROR_EOF.
                avcodec_send_packet (codec, nullptr);
                return;
            }

            if (read < 0)
                damaged (read);

            // Video, cover art and other audio tracks are passed over. Each packet read holds a
            // reference that has to be released, skipped or not.
            if (packet->stream_index != streamIndex)
            {
                av_packet_unref (packet);
                continue;
            }

            const auto sent = avcodec_send_packet (codec, packet);
            av_packet_unref (packet);

            if (sent < 0 && sent != AVERROR (EAGAIN))
                damaged (sent);

            return;
        }
    }
};

DecodedFileReader::DecodedFileReader (const std::string& filePath, const std::string& shownName) : decoder (std::make_unique<Decoder>())
{
    auto& d = *decoder;
    d.path = filePath;
    d.shown = shownName.empty() ? filePath : shownName;

    // FFmpeg's messages would print the file's own text (tags, names) on the terminal.
    av_log_set_level (AV_LOG_QUIET);

    std::error_code error;

    if (! std::filesystem::exists (filePath, error))
        d.badInput ("input file not found");

    if (std::filesystem::is_directory (filePath, error))
        d.badInput ("input is a folder, not an audio file");

    // If the size cannot be read, file_size returns its largest value, not 0, so the file goes on
    // to FFmpeg, which reports its own error.
    if (std::filesystem::file_size (filePath, error) == 0)
        d.badInput ("input file is empty");

    const auto opened = openWhitelisted (&d.format, filePath);

    if (opened < 0)
        d.badInput ("cannot read the input as audio (" + ffmpegErrorText (opened) + ")");

    // Some containers say little in their header, so FFmpeg reads ahead to learn the streams'
    // parameters before one is chosen.
    if (const auto found = avformat_find_stream_info (d.format, nullptr); found < 0)
        d.badInput ("cannot read the input as audio (" + ffmpegErrorText (found) + ")");

    const AVCodec* codec = nullptr;
    d.streamIndex = av_find_best_stream (d.format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);

    if (d.streamIndex < 0 || codec == nullptr)
        d.badInput (d.streamIndex == AVERROR_DECODER_NOT_FOUND ? "cannot decode the input's audio (no decoder for its codec)" : "input file holds no audio");

    const auto* stream = d.format->streams[d.streamIndex];

    // Opus is heard through libopus, the reference decoder players use; FFmpeg's own resamples
    // the speech layer its own way, which moves peaks by most of a dB at low rates.
    if (codec->id == AV_CODEC_ID_OPUS)
        if (const auto* reference = avcodec_find_decoder_by_name ("libopus"))
            codec = reference;
    // Allocated only after the choice above, because the context has to belong to the decoder that
    // is opened.
    d.codec = avcodec_alloc_context3 (codec);
    d.frame = av_frame_alloc();
    d.packet = av_packet_alloc();

    if (d.codec == nullptr || d.frame == nullptr || d.packet == nullptr || avcodec_parameters_to_context (d.codec, stream->codecpar) < 0)
        d.badInput ("out of memory");

    AVDictionary* codecOptions = nullptr;
    av_dict_set (&codecOptions, "codec_whitelist", allowedCodecs, 0);
    const auto codecOpened = avcodec_open2 (d.codec, codec, &codecOptions);
    av_dict_free (&codecOptions);

    if (codecOpened < 0)
        d.badInput ("cannot decode the input's audio (" + ffmpegErrorText (codecOpened) + ")");

    // Taken from the opened decoder, which may know better than the stream's header.
    d.channelCount = d.codec->ch_layout.nb_channels;

    if (d.channelCount < 1 || d.codec->sample_rate <= 0)
        d.badInput ("input file holds no audio");

    if (d.channelCount > 2)
        d.badInput ("input has " + std::to_string (d.channelCount) + " channels; only mono and stereo files can be leveled");

    // Both sides get the same default layout and rate, so the converter changes only the sample
    // format, and planar channels to interleaved ones; nothing is mixed or resampled.
    AVChannelLayout layout {};
    av_channel_layout_default (&layout, d.channelCount);
    AVChannelLayout sourceLayout {};
    av_channel_layout_default (&sourceLayout, d.channelCount);
    const auto configured = swr_alloc_set_opts2 (&d.converter, &layout, AV_SAMPLE_FMT_FLT, d.codec->sample_rate,
                                                 &sourceLayout, d.codec->sample_fmt, d.codec->sample_rate, 0, nullptr);

    if (configured < 0 || swr_init (d.converter) < 0)
        d.badInput ("cannot convert the input's samples");

    // 4096 frames is only the starting size; convert() enlarges the queue as needed.
    d.fifo = av_audio_fifo_alloc (AV_SAMPLE_FMT_FLT, d.channelCount, 4096);

    if (d.fifo == nullptr)
        d.badInput ("out of memory");

    // The stream's own duration comes first, in its time base. The container's is in microseconds:
    // 2500000 at 48 kHz gives 120000 frames.
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
        d.length = av_rescale_q (stream->duration, stream->time_base, { 1, d.codec->sample_rate });
    else if (d.format->duration != AV_NOPTS_VALUE && d.format->duration > 0)
        d.length = av_rescale (d.format->duration, d.codec->sample_rate, AV_TIME_BASE);

    // An M4A's edit list gives its exact length, which the decoder's last frame passes.
    if (d.length > 0 && std::string (d.format->iformat->name).find ("mp4") != std::string::npos)
        d.framesLeft = d.length;

    // A file whose audio does not decode at all is refused here, before any work starts.
    d.fill (1);

    // What was decoded for this test stays in the queue and is the first audio read() returns.
    if (av_audio_fifo_size (d.fifo) == 0)
        d.badInput ("input file holds no audio");
}

// Defined here because the unique_ptr can delete Decoder only where its definition is visible.
DecodedFileReader::~DecodedFileReader() = default;

// `interleaved` needs room for frames * channels() samples. Fewer frames than asked for come back
// only at the end of the audio, and 0 after it.
int DecodedFileReader::read (float* interleaved, int frames)
{
    auto& d = *decoder;
    d.fill (frames);
    void* out[] = { interleaved };
    auto wanted = std::min (frames, av_audio_fifo_size (d.fifo));

    // With 1000 frames left and 1024 queued, 1000 are returned and the next call gives 0, so the
    // encoder's padding is not heard.
    if (d.framesLeft >= 0)
        wanted = static_cast<int> (std::min<std::int64_t> (wanted, d.framesLeft));

    // A negative result is an error code, which must not be subtracted from framesLeft or returned
    // as a count.
    const auto got = std::max (0, av_audio_fifo_read (d.fifo, out, wanted));

    if (d.framesLeft >= 0)
        d.framesLeft -= got;

    return got;
}

int DecodedFileReader::channels() const noexcept { return decoder->channelCount; }
double DecodedFileReader::sampleRate() const noexcept { return decoder->codec->sample_rate; }
// An unknown length comes out as 1, so it can be divided by. It may be an estimate; the end of the
// audio is where read() returns 0.
std::int64_t DecodedFileReader::lengthInFrames() const noexcept { return std::max<std::int64_t> (decoder->length, 1); }
} // namespace tidewell::render
