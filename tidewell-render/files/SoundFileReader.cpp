/*
 * Opens an audio file for streaming and turns unusable input into a failure with a readable
 * message. The constructor tries libsndfile first and the FFmpeg reader second, so one of the two
 * is set afterwards and the accessors choose by it. Reads go through the resampler if another rate
 * was asked for, and it pulls from the same file read that serves plain reads; there bad samples
 * are silenced and frames counted at the file's rate. That count is checked when a file read
 * returns nothing, so callers must read to the end to learn of a late cut.
 */
#include "tidewell-render/files/SoundFileReader.h"

#include "foundation/RenderFailure.h"
#include "tidewell-render/files/PromisedLength.h"

#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace tidewell::render
{
namespace
{
std::string seconds (std::int64_t frames, int sampleRate, int decimals)
{
    char text[48];
    std::snprintf (text, sizeof (text), "%.*f s", decimals, static_cast<double> (frames) / static_cast<double> (sampleRate));
    return text;
}

/** "input is truncated: its header says 51.3 s, it holds 7.8 s", with as many decimals as
    it takes to tell the two apart (a file a few frames short). */
std::string truncation (std::int64_t promised, std::int64_t held, int sampleRate)
{
    // At 44100 Hz, 441000 frames promised and 440900 held both print as 10.0 s, so three decimals
    // are tried: 10.000 against 9.998. If these match too, the frame counts are given instead.
    for (const auto decimals : { 1, 3 })
        if (seconds (promised, sampleRate, decimals) != seconds (held, sampleRate, decimals))
            return "input is truncated: its header says " + seconds (promised, sampleRate, decimals) + ", it holds " + seconds (held, sampleRate, decimals);

    return "input is truncated: its header says " + std::to_string (promised) + " frames, it holds " + std::to_string (held);
}

/** While it lives, whatever a decoder writes on standard error goes nowhere: the MP3 decoder
    libsndfile uses prints its complaints there, raw, and this tool's own messages say what
    matters. */
class StandardErrorSilenced
{
public:
    explicit StandardErrorSilenced (bool silence)
    {
        if (! silence)
            return;

        // Text still buffered must go out before the descriptor is switched, or it would be lost
        // with the decoder's.
        std::fflush (stderr);
        saved = ::dup (STDERR_FILENO);
        const auto nothing = ::open ("/dev/null", O_WRONLY | O_CLOEXEC);

        // If either call failed, standard error stays as it was; the destructor then restores the
        // same target from saved, or does nothing when that is -1.
        if (saved >= 0 && nothing >= 0)
            ::dup2 (nothing, STDERR_FILENO);

        if (nothing >= 0)
            ::close (nothing);
    }

    ~StandardErrorSilenced()
    {
        if (saved < 0)
            return;

        ::dup2 (saved, STDERR_FILENO);
        ::close (saved);
    }

    StandardErrorSilenced (const StandardErrorSilenced&) = delete;
    StandardErrorSilenced& operator= (const StandardErrorSilenced&) = delete;

private:
    int saved = -1;
};

/** Formats whose frame count libsndfile takes from the file itself, exactly: a shorter read
    means the audio ends early. MP3 and Ogg counts may be estimates. */
bool countIsExact (int format)
{
    const auto major = format & SF_FORMAT_TYPEMASK;
    return major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX || major == SF_FORMAT_RF64 || major == SF_FORMAT_AIFF
        || major == SF_FORMAT_FLAC;
}
} // namespace

SoundFileReader::SoundFileReader (const std::string& filePath, Use use, const std::string& shownName, std::optional<int> rateHz)
    : path (filePath), shown (shownName.empty() ? filePath : shownName)
{
    const auto badInput = [this] (const std::string& problem) { throw RenderFailure (ExitCode::badInput, problem + ": " + inQuotes (shown)); };

    std::error_code error;
    const auto status = std::filesystem::status (path, error);

    if (! std::filesystem::exists (status))
        badInput ("input file not found");

    if (std::filesystem::is_directory (status))
        badInput ("input is a folder, not an audio file");

    {
        // The MP3 decoder complains while the file is opened too.
        const StandardErrorSilenced quiet (true);
        file.reset (sf_open (path.c_str(), SFM_READ, &info));
    }

    if (file == nullptr)
    {
        // No handle exists after a failed open, so libsndfile gives the reason under the null one.
        const std::string reason = sf_strerror (nullptr);

        if (std::filesystem::file_size (path, error) == 0)
            badInput ("input file is empty");

        // Not a format libsndfile knows: FFmpeg's, with its own refusals.
        if (sf_error (nullptr) != SF_ERR_UNRECOGNISED_FORMAT)
            badInput ("cannot read the input as audio (" + reason + ")");

        decoded = std::make_unique<DecodedFileReader> (path, shown);
    }

    isMpeg = file != nullptr && (info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG;

    // From here the checks apply to both decoders, since the accessors pick whichever was opened.
    if (fileLength() <= 0)
        badInput ("input file holds no audio");

    if (const auto rate = fileSampleRate(); rate < SupportedSampleRates::lowest || rate > SupportedSampleRates::highest)
        badInput ("input's sample rate is " + std::to_string (static_cast<int> (rate)) + " Hz; Tidewell levels " + std::to_string (SupportedSampleRates::lowest)
                  + " to " + std::to_string (SupportedSampleRates::highest) + " Hz");

    if (channels() > 2)
        badInput ("input has " + std::to_string (channels()) + " channels; only mono and stereo files can be " + (use == Use::leveling ? "leveled" : "measured"));

    if (file != nullptr)
    {
        // A cut that libsndfile hid by shortening its count is refused here; checkTheEnd finds
        // those that show up while decoding.
        if (const auto promised = framesTheHeaderPromises (path, info); promised && *promised > info.frames)
            badInput (truncation (*promised, info.frames, info.samplerate));

        // Integer samples arrive as floats scaled by 1/2^(bits-1), so integer in, integer out is exact.
        sf_command (file.get(), SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
    }

    // A file already at the wanted rate gets no resampler, so its samples pass through unfiltered.
    if (rateHz && *rateHz != static_cast<int> (fileSampleRate()))
    {
        convertedRate = rateHz;
        // The lambda holds this, which stays valid because the reader can be neither copied nor
        // moved.
        resampler = std::make_unique<Resampler> (channels(), fileSampleRate(), *rateHz, [this] (float* frames, int count) { return readFile (frames, count); });
    }
}

SoundFileReader::~SoundFileReader() = default;

int SoundFileReader::read (float* interleaved, int frames)
{
    return resampler != nullptr ? resampler->read (interleaved, frames) : readFile (interleaved, frames);
}

int SoundFileReader::readFile (float* interleaved, int frames)
{
    sf_count_t got = 0;

    if (decoded != nullptr)
    {
        got = decoded->read (interleaved, frames);
    }
    else
    {
        {
            // The inner scope gives standard error back before a failure is thrown.
            const StandardErrorSilenced quiet (isMpeg);
            got = sf_readf_float (file.get(), interleaved, frames);
        }

        // A zero read is the normal end unless libsndfile has an error pending.
        if (got < 0 || (got == 0 && sf_error (file.get()) != SF_ERR_NO_ERROR))
            throw RenderFailure (ExitCode::badInput, "the input stopped being readable (" + std::string (sf_strerror (file.get())) + "): " + inQuotes (shown));
    }

    const auto samples = static_cast<std::size_t> (got) * static_cast<std::size_t> (channels());

    // Done before the resampler sees the samples, whose filter would spread one NaN over its
    // neighbours. The count is per sample, so one stereo frame can add two.
    for (std::size_t i = 0; i < samples; ++i)
    {
        if (! std::isfinite (interleaved[i]))
        {
            interleaved[i] = 0.0f;
            ++nonFinite;
        }
    }

    framesDelivered += got;

    if (got == 0)
        checkTheEnd();

    return static_cast<int> (got);
}

void SoundFileReader::checkTheEnd()
{
    // An estimated length can pass the constructor's test though nothing decodes.
    if (framesDelivered == 0)
        throw RenderFailure (ExitCode::badInput, "input file holds no audio: " + inQuotes (shown));

    if (file != nullptr && countIsExact (info.format) && framesDelivered < info.frames)
        throw RenderFailure (ExitCode::badInput, truncation (info.frames, framesDelivered, info.samplerate) + ": " + inQuotes (shown));
}

OutputDepth SoundFileReader::naturalDepth() const noexcept
{
    if (decoded != nullptr)
        return OutputDepth::int24; // compressed sources

    // The 8-bit companded codes expand to more than 8 bits, and 16 hold them. 32-bit integers and
    // doubles have no depth of their own in OutputDepth and become float.
    switch (info.format & SF_FORMAT_SUBMASK)
    {
        case SF_FORMAT_PCM_S8:
        case SF_FORMAT_PCM_U8:
        case SF_FORMAT_PCM_16:
        case SF_FORMAT_ULAW:
        case SF_FORMAT_ALAW:
            return OutputDepth::int16;
        case SF_FORMAT_FLOAT:
        case SF_FORMAT_DOUBLE:
        case SF_FORMAT_PCM_32:
            return OutputDepth::float32;
        default:
            return OutputDepth::int24; // 24-bit and compressed sources
    }
}
} // namespace tidewell::render
