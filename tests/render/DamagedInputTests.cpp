// Damaged and odd input files, each made here: a damaged one is refused as a file without
// audio is (exit 3, one line naming the file, nothing written), and what a good one held that
// the plug-in could not take as it was (samples that are not numbers, a full-scale clamp, no
// change at all) is said in the summary.
#include "SoundFiles.h"
#include "ToolFolderTest.h"
#include "ToolProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <thread>
#include <vector>

namespace tidewell::test
{
namespace
{
using Bytes = std::vector<std::uint8_t>;

constexpr int rate = 48000;
// The tool's exit codes for an input it refuses and for an output it cannot write.
constexpr int badInputExit = 3, badOutputExit = 4;

// Appends the lowest byte first, as RIFF stores its numbers. Shifting instead of copying memory
// gives the same bytes on any host.
void put32 (Bytes& bytes, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back (static_cast<std::uint8_t> (value >> (8 * i)));
}

void put16 (Bytes& bytes, std::uint16_t value)
{
    bytes.push_back (static_cast<std::uint8_t> (value));
    bytes.push_back (static_cast<std::uint8_t> (value >> 8));
}

/** A 16-bit PCM WAV file written byte by byte: `framesHeld` frames of a tone, under a header
    that may declare another data size and sample rate. */
Bytes pcmWav (int channels, int sampleRate, std::int64_t framesHeld, std::uint32_t declaredDataBytes)
{
    Bytes bytes { 'R', 'I', 'F', 'F' };
    // 36 is what follows this field ahead of the samples: 4 bytes for "WAVE", 24 for the fmt chunk
    // and 8 for the data chunk's header. The sum is unsigned and wraps for the huge declared
    // sizes: 0xFFFFFFE0 + 36 gives 4.
    put32 (bytes, 36 + declaredDataBytes);
    bytes.insert (bytes.end(), { 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ' });
    put32 (bytes, 16);
    // Format tag 1 is integer PCM. The fields after it are channels, sample rate, bytes per
    // second, bytes per frame and bits per sample, in that fixed order.
    put16 (bytes, 1);
    put16 (bytes, static_cast<std::uint16_t> (channels));
    put32 (bytes, static_cast<std::uint32_t> (sampleRate));
    put32 (bytes, static_cast<std::uint32_t> (sampleRate * channels * 2));
    put16 (bytes, static_cast<std::uint16_t> (channels * 2));
    put16 (bytes, 16);
    bytes.insert (bytes.end(), { 'd', 'a', 't', 'a' });
    put32 (bytes, declaredDataBytes);

    // Counts samples, not frames, so the loop writes what is really held whatever the header
    // declares. With no frames the file ends after its 44 header bytes.
    for (std::int64_t i = 0; i < framesHeld * channels; ++i)
        put16 (bytes, static_cast<std::uint16_t> (static_cast<std::int16_t> (8000.0 * std::sin (0.01 * static_cast<double> (i)))));

    return bytes;
}

Bytes wholeWav (int channels, int sampleRate, std::int64_t frames)
{
    // The header tells the truth here: two bytes per sample, so 48000 stereo frames declare 192000
    // bytes.
    return pcmWav (channels, sampleRate, frames, static_cast<std::uint32_t> (frames * channels * 2));
}

void writeBytes (const std::string& path, const Bytes& bytes)
{
    std::ofstream file (path, std::ios::binary);
    file.write (reinterpret_cast<const char*> (bytes.data()), static_cast<std::streamsize> (bytes.size()));
}

Bytes readBytes (const std::string& path)
{
    std::ifstream file (path, std::ios::binary);
    return Bytes (std::istreambuf_iterator<char> (file), {});
}

/** A FLAC file cut after `keep` of its bytes (by a function of its size). */
void writeCutFlac (const std::string& path, const std::function<std::size_t (const Bytes&)>& keep)
{
    writeSound (path, steppedNoise (2, rate, 2LL * rate, SF_FORMAT_FLAC | SF_FORMAT_PCM_16));
    auto bytes = readBytes (path);
    // `keep` sees the complete file and returns a length, which must not exceed the file's size,
    // or resize() would pad with zeros instead of cutting.
    bytes.resize (keep (bytes));
    writeBytes (path, bytes);
}

/** Where a FLAC file's metadata ends and its first audio frame starts. */
std::size_t endOfFlacMetadata (const Bytes& bytes)
{
    // Skips the four-byte "fLaC" marker that opens the file.
    std::size_t position = 4;

    for (;;)
    {
        const auto header = bytes.at (position);
        // Each metadata block starts with one byte of flag and type and a 24-bit length, highest
        // byte first. A first block of 34 bytes at position 4 moves the position to 4 + 4 + 34 =
        // 42. Reading with at() makes a malformed file throw instead of running past its end.
        const auto length = (std::size_t { bytes.at (position + 1) } << 16) | (std::size_t { bytes.at (position + 2) } << 8) | bytes.at (position + 3);
        position += 4 + length;

        // The top bit marks the last metadata block; `position` has already moved past its
        // contents, to the first audio frame.
        if ((header & 0x80) != 0)
            return position;
    }
}

/** An AIFF file holding one second whose COMM chunk promises five. */
void writeCutAiff (const std::string& path)
{
    writeSound (path, steppedNoise (2, rate, rate, SF_FORMAT_AIFF | SF_FORMAT_PCM_16));
    auto bytes = readBytes (path);
    const std::string tag = "COMM";
    const auto comm = static_cast<std::size_t> (std::search (bytes.begin(), bytes.end(), tag.begin(), tag.end()) - bytes.begin());
    const auto promised = static_cast<std::uint32_t> (5 * rate);

    // The frame count sits 10 bytes into the chunk, after its name (4), size (4) and channel count
    // (2). AIFF stores the highest byte first, so 240000 is written as 00 03 A9 80.
    for (int i = 0; i < 4; ++i)
        bytes.at (comm + 10 + static_cast<std::size_t> (i)) = static_cast<std::uint8_t> (promised >> (24 - 8 * i));

    writeBytes (path, bytes);
}

/** An MP3 file with a run of its frames overwritten: the decoder resynchronises, and
    complains on standard error while it does. */
void writeDamagedMp3 (const std::string& path)
{
    writeSound (path, steppedNoise (2, rate, 3LL * rate, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III));
    auto bytes = readBytes (path);

    // Overwrites every seventh byte in a stretch of 2000 that starts a third of the way in,
    // leaving good frames before and after. The values come from the index, so the damage is the
    // same on each run.
    for (std::size_t i = bytes.size() / 3; i < bytes.size() / 3 + 2000; i += 7)
        bytes.at (i) = static_cast<std::uint8_t> (i * 31);

    writeBytes (path, bytes);
}

// One input and what the tool must make of it. `make` receives the full path to write to.
// `options` go to the tool, except "--out" and the name after it, which the test loop takes for
// itself.
struct DamagedCase
{
    const char* name;
    const char* input;
    std::function<void (const std::string& path)> make;
    std::vector<std::string> options;
    int exitCode;
    std::string message; // on standard error when it fails, in the summary when it does not
};

class DamagedInput : public ToolFolderTest
{
};

TEST_F (DamagedInput, IsRefusedAsNoAudioIsAndGoodInputSaysWhatItHeld)
{
    // The truncation message uses the coarsest unit that shows the gap: 5.0 s against 1.0 s, then
    // 1.000 s against 0.995 s (240 of 48000 frames missing), then whole frames. A declared
    // 0xFFFFFFE0 bytes at 192000 a second makes the 22369.6 s. It counts as truncated, while
    // 0x7FFFF000 and 0xFFFFFFFF are accepted as marks of a streamed file and the length is taken
    // from what is there.
    const DamagedCase cases[] = {
        { "WAV cut short", "cut.wav", [] (auto& p) { writeBytes (p, pcmWav (2, rate, rate, 5 * rate * 4)); }, {}, badInputExit, "input is truncated: its header says 5.0 s, it holds 1.0 s" },
        { "WAV data size near 4 GB", "huge.wav", [] (auto& p) { writeBytes (p, pcmWav (2, rate, rate, 0xFFFFFFE0)); }, {}, badInputExit, "input is truncated: its header says 22369.6 s, it holds 1.0 s" },
        { "WAV a frame short", "frame.wav", [] (auto& p) { writeBytes (p, pcmWav (2, rate, rate - 1, rate * 4)); }, {}, badInputExit, "input is truncated: its header says 48000 frames, it holds 47999" },
        { "WAV 5 ms short", "5ms.wav", [] (auto& p) { writeBytes (p, pcmWav (2, rate, rate - rate / 200, rate * 4)); }, {}, badInputExit, "input is truncated: its header says 1.000 s, it holds 0.995 s" },
        { "AIFF cut short", "cut.aiff", writeCutAiff, {}, badInputExit, "input is truncated: its header says 5.0 s, it holds 1.0 s" },
        { "FLAC without frames", "frameless.flac", [] (auto& p) { writeCutFlac (p, endOfFlacMetadata); }, {}, badInputExit, "input file holds no audio" },
        { "FLAC cut in a frame", "cut.flac", [] (auto& p) { writeCutFlac (p, [] (const Bytes& b) { return b.size() / 3; }); }, {}, badInputExit, "input" },
        { "empty WAV", "empty.wav", [] (auto& p) { writeBytes (p, wholeWav (2, rate, 0)); }, {}, badInputExit, "input file holds no audio" },
        { "16.3 MHz", "fast.wav", [] (auto& p) { writeBytes (p, wholeWav (1, 16300000, rate)); }, { "--loudness", "podcast" }, badInputExit, "input's sample rate is 16300000 Hz; Tidewell levels 8000 to 768000 Hz" },
        { "4 kHz", "slow.wav", [] (auto& p) { writeBytes (p, wholeWav (1, 4000, 4000)); }, {}, badInputExit, "input's sample rate is 4000 Hz" },
        { "three channels measured", "three.wav", [] (auto& p) { writeBytes (p, wholeWav (3, rate, rate)); }, { "--measure" }, badInputExit, "input has 3 channels; only mono and stereo files can be measured" },
        { "no extension on the output", "good.wav", [] (auto& p) { writeBytes (p, wholeWav (2, rate, rate)); }, { "--out", "out" }, badOutputExit, "cannot tell the output format: the file name has no extension (use .wav, .flac, .mp3, .opus, .ogg or .m4a)" },
        { "WAV streamed by sox", "sox.wav", [] (auto& p) { writeBytes (p, pcmWav (2, rate, rate, 0x7FFFF000)); }, {}, 0, "1.0 s, 48000 Hz" },
        { "streamed WAV, its length unknown", "streamed.wav", [] (auto& p) { writeBytes (p, pcmWav (2, rate, rate, 0xFFFFFFFF)); }, {}, 0, "1.0 s, 48000 Hz" },
        { "MP3 with damaged frames", "damaged.mp3", writeDamagedMp3, { "--preset", "speech" }, 0, "48000 Hz, stereo in" },
        { "defaults change nothing", "plain.wav", [] (auto& p) { writeBytes (p, wholeWav (2, rate, 2 * rate)); }, {}, 0, "applied gain   none: at these settings the plug-in left the level as it was (for leveling, try --preset gentle, music or speech)" },
        { "NaN and infinite samples", "nan.wav", [] (auto& p) {
             auto sound = steppedNoise (2, rate, 2LL * rate, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
             // Changes 1000 interleaved samples, the number the message must give: even indices,
             // the left channel, become NaN and odd ones, the right, infinity. The file has to be
             // float, since integer PCM can hold neither.
             for (std::size_t i = 0; i < 1000; ++i)
                 sound.samples[5000 + i] = i % 2 == 0 ? std::numeric_limits<float>::quiet_NaN() : std::numeric_limits<float>::infinity();
             writeSound (p, sound);
         },
          { "--preset", "speech" },
          0,
          "  not a number   1000 input samples were NaN or infinite; they were read as silence" },
        { "full-scale clamp", "loud.wav", [] (auto& p) { writeSound (p, steppedNoise (2, rate, 2LL * rate, SF_FORMAT_WAV | SF_FORMAT_FLOAT)); }, { "--set", "output=1", "--depth", "float" }, 0, "leveled samples reached +-1.0, where the plug-in clamps its output" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto input = path (c.input);
        c.make (input);

        std::vector<std::string> arguments;
        std::string output = path ("out.wav");

        for (std::size_t i = 0; i < c.options.size(); ++i)
        {
            // "--out" belongs to the test and is not passed on. The extra ++i consumes its value,
            // so the option must be followed by a name.
            if (c.options[i] == "--out")
                output = path (c.options[++i]);
            else
                arguments.push_back (c.options[i]);
        }

        // Measuring writes no file, so no output path is added. Only the first argument is looked
        // at, so a case has to put "--measure" first.
        const auto measuring = ! arguments.empty() && arguments.front() == "--measure";
        arguments.push_back (input);

        if (! measuring)
            arguments.push_back (output);

        const auto run = render (arguments);
        EXPECT_EQ (run.exitCode, c.exitCode) << run.standardError;

        if (c.exitCode != 0)
        {
            // One line, naming the file the user gave, and nothing written.
            const auto named = c.exitCode == badOutputExit ? output : input;
            // 17 is the length of "tidewell-render: ". The expected text is rebuilt from that
            // prefix, the rest of the first line and one newline, so it matches only when the
            // output is a single line with the prefix in front.
            EXPECT_EQ (run.standardError, "tidewell-render: " + run.standardError.substr (17, run.standardError.find ('\n') - 17) + "\n");
            EXPECT_NE (run.standardError.find (c.message), std::string::npos) << run.standardError;
            // The quoted path must close the line. A bad output is reported under the output's
            // name, any other failure here under the input's.
            EXPECT_NE (run.standardError.find (": \"" + named + "\"\n"), std::string::npos) << run.standardError;
            // The input is the one file allowed to remain, so a partial output or a temporary file
            // shows up by name in the failure.
            EXPECT_EQ (leftovers ({ c.input }).joinIntoString (" "), "");
        }
        else
        {
            EXPECT_NE (run.standardOutput.find (c.message), std::string::npos) << run.standardOutput;
            // Measured as what was there: no infinite peak, no silent RMS, no NaN.
            for (const auto* wrong : { " inf ", "-inf", " nan ", "-200.0" })
                EXPECT_EQ (run.standardOutput.find (wrong), std::string::npos) << wrong << '\n'
                                                                               << run.standardOutput;
            EXPECT_EQ (leftovers ({ c.input, "out.wav" }).joinIntoString (" "), "");
            EXPECT_EQ (run.standardError, "") << "no decoder's messages";

            // ASSERT stops at the first bad sample; EXPECT could print a failure for each of many
            // thousands.
            for (const auto sample : readSound (output).samples)
                ASSERT_TRUE (std::isfinite (sample));
        }

        // The tool's temporary file names must not leak into what the user reads, whether the run
        // failed or not.
        for (const auto& text : { run.standardError, run.standardOutput })
            EXPECT_EQ (text.find (".tidewell-"), std::string::npos) << text;

        // The cases share one folder, and the leftover check of the next one would trip over these
        // files. Removing an output that was not written is no error.
        std::filesystem::remove (input);
        std::filesystem::remove (output);
    }
}

TEST_F (DamagedInput, TheSameRunTwiceGivesTheSameBytesAndAFloatWavTheHeaderItsFormatAsksFor)
{
    writeSound (path ("in.wav"), steppedNoise (2, rate, 3LL * rate, SF_FORMAT_WAV | SF_FORMAT_PCM_24));

    // "--format-of" is read by the loop below and not by the tool; it names the output file and so
    // picks the format. It must be the second-last entry, followed by the name.
    const std::vector<std::vector<std::string>> runs {
        { "--preset", "speech", "--depth", "float" },
        { "--preset", "speech", "--depth", "float", "--loudness", "podcast" },
        { "--preset", "music" },
        { "--preset", "music", "--loudness", "streaming", "--format-of", "out.flac" },
    };

    for (const auto& settings : runs)
    {
        std::vector<Bytes> outputs;
        auto name = std::string ("out.wav");
        auto arguments = settings;

        if (arguments.size() >= 2 && arguments[arguments.size() - 2] == "--format-of")
        {
            name = arguments.back();
            // Drops the marker and its value, so six entries become the four that the tool is
            // given.
            arguments.resize (arguments.size() - 2);
        }

        for (int attempt = 0; attempt < 2; ++attempt)
        {
            auto command = arguments;
            command.insert (command.end(), { "-q", path ("in.wav"), path (name) });
            ASSERT_EQ (render (command).exitCode, 0);
            // Read before the next attempt, which writes to the same path. Using one name for both
            // runs keeps the file name from causing a difference.
            outputs.push_back (readBytes (path (name)));

            // libsndfile's time stamp counted seconds.
            if (attempt == 0)
                std::this_thread::sleep_for (std::chrono::milliseconds (1100));
        }

        // The pause made the two runs start in different seconds, so a time stored in the file
        // would make the bytes differ.
        EXPECT_EQ (outputs[0], outputs[1]) << settings.back();

        // "float" is the last entry in the first run but the fourth in the one that adds a
        // loudness; the size check guards the index for shorter lists.
        if (settings.back() == "float" || (settings.size() > 3 && settings[3] == "float"))
        {
            // fmt: 18 bytes, IEEE float, an empty extension; no PEAK chunk with its time stamp.
            const auto& bytes = outputs[0];
            ASSERT_GT (bytes.size(), 44u);
            EXPECT_EQ (std::string (bytes.begin() + 12, bytes.begin() + 16), "fmt ");
            EXPECT_EQ (bytes[16], 18);
            EXPECT_EQ (bytes[20], 3);
            // The fmt chunk's data starts at byte 20 and its 16 basic bytes end at 35, so the
            // extension's size is the little-endian pair at 36 and 37.
            EXPECT_EQ (bytes[36] | bytes[37] << 8, 0);
            EXPECT_EQ (std::search (bytes.begin(), bytes.begin() + 128, std::begin ("PEAK"), std::begin ("PEAK") + 4), bytes.begin() + 128);
            // The rewritten header must still describe all 144000 frames that went in.
            EXPECT_EQ (readSound (path (name)).frames(), 3LL * rate);
        }
    }
}
} // namespace
} // namespace tidewell::test
