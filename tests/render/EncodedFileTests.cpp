// The lossy encoder and the FFmpeg reader on their own: what is encoded decodes to as many
// frames as went in, about as loud, at every codec and bit rate; damaged files are refused.
#include "finishing/LoudnessMeter.h"
#include "foundation/RenderFailure.h"
#include "tidewell-render/files/DecodedFileReader.h"
#include "tidewell-render/files/EncodedFileWriter.h"

#include "tests/support/FreshTemporaryFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>
#include <vector>

namespace tidewell::render
{
namespace
{
// Sends generated syllables through EncodedFileWriter and back through DecodedFileReader, in the
// test's own process and without the command-line tool, and compares frame counts and loudness on
// both sides. Samples are interleaved floats throughout, while the counts given to write and read
// are in frames, so a buffer holds frames times channels. A writer is closed before its file is
// read back or its size taken. The refusal tests hand the reader files it must reject and look at
// the RenderFailure it throws.
constexpr int blockFrames = 1000;

struct Case
{
    LossyCodec codec;
    int kbps;
    bool variable;
    int channels, sampleRate;
    const char* extension;
};

// Each lossy format at the rates people publish at, mono and stereo, at 44.1 and 48 kHz.
constexpr Case cases[] = {
    { LossyCodec::mp3, 64, false, 1, 44100, ".mp3" },
    { LossyCodec::mp3, 128, false, 2, 48000, ".mp3" },
    { LossyCodec::mp3, 192, true, 2, 44100, ".mp3" },
    { LossyCodec::opus, 48, false, 1, 48000, ".opus" },
    { LossyCodec::opus, 96, false, 2, 44100, ".opus" },
    { LossyCodec::vorbis, 64, false, 1, 48000, ".ogg" },
    { LossyCodec::vorbis, 192, false, 2, 44100, ".ogg" },
    { LossyCodec::aac, 64, false, 1, 44100, ".m4a" },
    { LossyCodec::aac, 192, false, 2, 48000, ".m4a" },
};

/** Speech-like material: noise low-passed near 2 kHz (twice, 12 dB an octave), in
    syllables, loud and quiet in turn; the band every codec here keeps whole. */
std::vector<float> syllables (int channels, int sampleRate, int frames)
{
    // A fixed seed, so each run encodes the same material and a result near a tolerance does not
    // come and go.
    std::mt19937 random (5);
    std::normal_distribution<float> noise (0.0f, 0.3f);
    std::vector<float> samples (static_cast<std::size_t> (frames * channels));
    // Coefficient of a one-pole low-pass, worked out from the sample rate so that the cutoff stays
    // at 2 kHz: about 0.230 at 48000 Hz and 0.248 at 44100 Hz.
    const auto smoothing = static_cast<float> (1.0 - std::exp (-2.0 * M_PI * 2000.0 / sampleRate));
    // The state of the two filter stages, kept per channel so that channels do not leak into each
    // other.
    std::vector<float> first (static_cast<std::size_t> (channels)), second (static_cast<std::size_t> (channels));

    for (int i = 0; i < frames; ++i)
    {
        const auto t = static_cast<double> (i) / sampleRate;
        // The squared sine peaks four times a second, first at t = 0.125. Odd seconds are scaled
        // by 0.3, about 10.5 dB down.
        const auto envelope = static_cast<float> (std::pow (std::sin (M_PI * 4.0 * t), 2.0) * ((static_cast<int> (t) % 2) == 0 ? 1.0 : 0.3));

        for (std::size_t ch = 0; ch < static_cast<std::size_t> (channels); ++ch)
        {
            // Noise is drawn anew for each channel, so the channels differ and a swap or mixdown
            // would change the signal.
            first[ch] += smoothing * (noise (random) - first[ch]);
            second[ch] += smoothing * (first[ch] - second[ch]);
            samples[static_cast<std::size_t> (i * channels) + ch] = envelope * second[ch];
        }
    }

    return samples;
}

Loudness loudnessOf (const std::vector<float>& samples, int channels, double sampleRate)
{
    LoudnessMeter meter (channels, sampleRate);
    // The meter counts frames, so the interleaved size is divided by the channels: 96000 samples
    // in stereo are 48000 frames.
    meter.add (samples.data(), static_cast<int> (samples.size()) / channels);
    return meter.result();
}

/** Syllables encoded into file in one write; returns what was written. */
std::vector<float> writeSyllables (const std::string& file, const EncodingSettings& settings, int channels, int sampleRate, int frames)
{
    auto source = syllables (channels, sampleRate, frames);
    EncodedFileWriter writer (file, file, settings, channels, sampleRate);
    writer.write (source.data(), frames);
    writer.close();
    return source;
}

std::vector<float> decodeAll (DecodedFileReader& reader)
{
    std::vector<float> all, block (static_cast<std::size_t> (blockFrames * reader.channels()));

    // read returns the frames it delivered, and zero ends the loop. The last block may be short,
    // so only that many frames are appended; the rest of the buffer still holds older samples.
    while (const auto got = reader.read (block.data(), blockFrames))
        all.insert (all.end(), block.begin(), block.begin() + got * reader.channels());

    return all;
}

class EncodedFiles : public testing::Test
{
protected:
    // Runs before each test, so tests can reuse file names without seeing each other's files.
    void SetUp() override { folder = test::makeFreshTemporaryFolder ("tidewell-encoded-test"); }
    void TearDown() override { folder.deleteRecursively(); }
    std::string path (const std::string& name) const { return folder.getChildFile (name).getFullPathName().toStdString(); }

    juce::File folder;
};

TEST_F (EncodedFiles, DecodeToTheFramesWrittenAndTheirLoudnessAtEveryCodecAndBitRate)
{
    for (const auto& c : cases)
    {
        const auto label = std::string (codecName (c.codec)) + " " + std::to_string (c.kbps) + " kb/s, " + std::to_string (c.channels) + " ch, " + std::to_string (c.sampleRate) + " Hz";
        const auto frames = 3 * c.sampleRate + 123; // not a whole number of codec frames
        const auto source = syllables (c.channels, c.sampleRate, frames);
        const auto file = path (std::string ("encoded") + c.extension);

        EncodedFileWriter writer (file, file, { c.codec, c.kbps, c.variable }, c.channels, c.sampleRate);

        // Blocks of 1000 frames fit neither an MP3 frame (1152) nor an AAC frame (1024), so the
        // writer has to carry leftovers from call to call. At 48000 Hz the 144123 frames make 144
        // full blocks and one of 123.
        for (int done = 0; done < frames; done += blockFrames)
            writer.write (source.data() + done * c.channels, std::min (blockFrames, frames - done));

        writer.close();

        DecodedFileReader reader (file);
        const auto decoded = decodeAll (reader);
        const auto encodedRate = EncodedFileWriter::encodedRateFor (c.codec, c.sampleRate);
        // The length after any resampling in the writer. For Opus from 44100 Hz, 132423 frames
        // become 132423 * 48000 / 44100 = 144133.9, which no whole count can equal; hence the two
        // frames of tolerance where the rate changes.
        const auto expectedFrames = static_cast<double> (frames) * encodedRate / c.sampleRate;

        EXPECT_EQ (reader.channels(), c.channels) << label;
        EXPECT_EQ (reader.sampleRate(), encodedRate) << label;

        // The M4A's edit list is written to the nearest packet's timing, within a millisecond.
        const auto frameTolerance = c.codec == LossyCodec::aac ? 0.001 * encodedRate : c.sampleRate == encodedRate ? 0.0
                                                                                                                   : 2.0;
        // A tolerance of zero asks for exact equality, which applies where the rate is kept. For
        // AAC, a millisecond is 48 frames at 48000 Hz.
        EXPECT_NEAR (static_cast<double> (decoded.size()) / c.channels, expectedFrames, frameTolerance) << label;

        // Each side is measured at its own rate, as the decoded samples may not be at the
        // source's.
        const auto before = loudnessOf (source, c.channels, c.sampleRate);
        const auto after = loudnessOf (decoded, c.channels, encodedRate);
        // Both figures are optional and dereferenced below, so an absent one has to end the test
        // here.
        ASSERT_TRUE (before.integratedLufs && after.integratedLufs) << label;
        // Low rates move the loudness by up to about a LU (Opus at 48 kb/s most), which is why
        // the finished file is measured as it decodes; a sample format or gain mistake is far more.
        EXPECT_NEAR (*after.integratedLufs, *before.integratedLufs, 1.5) << label;
    }
}

TEST_F (EncodedFiles, AnMp3AtAVariableRateAveragesNearTheRateAsked)
{
    constexpr int sampleRate = 44100, channels = 2, seconds = 4;
    const auto source = syllables (channels, sampleRate, seconds * sampleRate);

    for (const auto kbps : { 100, 190 })
    {
        const auto file = path ("variable.mp3");
        EncodedFileWriter writer (file, file, { LossyCodec::mp3, kbps, true }, channels, sampleRate);
        writer.write (source.data(), seconds * sampleRate);
        writer.close();

        // Bytes to kilobits per second over the whole file, headers included. At 100 kb/s, four
        // seconds are 50000 bytes, and sizes between 25000 and 75000 pass.
        const auto averageKbps = static_cast<double> (juce::File (file).getSize()) * 8.0 / seconds / 1000.0;
        EXPECT_GT (averageKbps, 0.5 * kbps) << kbps;
        EXPECT_LT (averageKbps, 1.5 * kbps) << kbps;
    }
}

TEST_F (EncodedFiles, ACodecThatCannotHoldTheRateIsFedThroughTheResampler)
{
    // Opus runs at 48 kHz and MP3 up to 48 kHz: a 96 kHz file is brought down on the way in.
    for (const auto codec : { LossyCodec::opus, LossyCodec::mp3 })
    {
        const auto file = path (codec == LossyCodec::opus ? "high.opus" : "high.mp3");
        const auto source = writeSyllables (file, { codec, 128, false }, 2, 96000, 96000 * 2);

        DecodedFileReader reader (file);
        const auto decoded = decodeAll (reader);
        EXPECT_EQ (reader.sampleRate(), 48000.0);
        // 96000 is a frame count here and not the rate: two seconds at the 48000 Hz the file is
        // stored at.
        EXPECT_NEAR (static_cast<double> (decoded.size()) / 2.0, 96000.0, 2.0);
        EXPECT_NEAR (*loudnessOf (decoded, 2, 48000).integratedLufs, *loudnessOf (source, 2, 96000).integratedLufs, 0.5);
    }
}

struct Damage
{
    const char* name;
    // A std::string and not a char pointer, because the noise may hold zero bytes, which would cut
    // a C string short.
    std::string bytes;
    const char* message;
};

TEST_F (EncodedFiles, TheReaderRefusesWhatIsNotAudioItReadsWithOneClearLine)
{
    // A good M4A to cut short.
    const auto good = path ("good.m4a");
    writeSyllables (good, { LossyCodec::aac, 128, false }, 2, 48000, 48000);
    std::ifstream stream (good, std::ios::binary);
    // The extra parentheses around the first argument keep this from being parsed as a function
    // declaration.
    const std::string whole ((std::istreambuf_iterator<char> (stream)), std::istreambuf_iterator<char>());

    // Seeded with a constant, so the noise is the same bytes on every run and cannot by chance
    // resemble a real file on one of them.
    std::mt19937 random (3);
    std::string noise (20000, '\0');

    for (auto& c : noise)
        c = static_cast<char> (random());

    // The cases fail at different depths: no bytes at all, bytes of no known format, a real M4A
    // cut after 600 bytes, and a playlist that names another file, which must be refused and not
    // followed.
    const Damage damages[] = {
        { "empty.m4a", "", "input file is empty" },
        { "noise.m4a", noise, "cannot read the input as audio" },
        { "text.mp4", "just some words, not a sound\n", "cannot read the input as audio" },
        { "header-only.m4a", whole.substr (0, 600), "cannot read the input as audio" },
        { "playlist.m3u8", "#EXTM3U\n#EXTINF:10,\n/etc/passwd\n", "cannot read the input as audio" },
    };

    for (const auto& damage : damages)
    {
        const auto file = path (damage.name);
        // The temporary stream is flushed and closed at the end of this statement, before the
        // reader opens the file.
        std::ofstream (file, std::ios::binary) << damage.bytes;

        try
        {
            DecodedFileReader reader (file);
            // Decoding belongs inside the try: damage may show only once samples are read, and a
            // refusal at either point counts.
            decodeAll (reader);
            // Reached only when nothing was thrown. It records the failure and lets the loop go on
            // to the next file.
            ADD_FAILURE() << damage.name << " was read";
        }
        catch (const RenderFailure& failure)
        {
            EXPECT_EQ (failure.code, ExitCode::badInput) << damage.name;
            EXPECT_NE (std::string (failure.what()).find (damage.message), std::string::npos) << damage.name << ": " << failure.what();
            EXPECT_EQ (std::string (failure.what()).find ('\n'), std::string::npos) << damage.name;
        }
    }
}

TEST_F (EncodedFiles, TheReaderRefusesMoreThanTwoChannelsAndMissingFiles)
{
    const auto surround = path ("surround.m4a");
    // The writer accepts six channels, so this is a sound file in itself and the limit under test
    // is the reader's.
    writeSyllables (surround, { LossyCodec::aac, 256, false }, 6, 48000, 48000);

    const std::pair<std::string, const char*> refusals[] = {
        { surround, "input has 6 channels" },
        { path ("missing.m4a"), "input file not found" },
        { folder.getFullPathName().toStdString(), "input is a folder" },
    };

    for (const auto& [file, message] : refusals)
    {
        try
        {
            // Nothing is read here, so the constructor alone has to refuse; a caller never gets a
            // reader for such a path.
            DecodedFileReader reader (file);
            ADD_FAILURE() << file << " was opened";
        }
        catch (const RenderFailure& failure)
        {
            EXPECT_EQ (failure.code, ExitCode::badInput);
            EXPECT_NE (std::string (failure.what()).find (message), std::string::npos) << failure.what();
        }
    }
}
} // namespace
} // namespace tidewell::render
