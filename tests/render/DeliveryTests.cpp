// tidewell-render delivering lossy files, end to end: every format and bit rate finished to
// every named target and measured as it decodes (libsndfile's decoders, or ffmpeg's for M4A,
// and libebur128), the tags of an episode carried into its MP3, its chapters at a new rate, a
// batch to MP3 with a bad file.
#include "FinishingMaterial.h"
#include "SoundFiles.h"
#include "ToolFolderTest.h"
#include "ToolProcess.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

namespace tidewell::test
{
namespace
{
// Runs the render tool on generated material and judges it from outside, by its exit code, its
// printed text and the files it leaves. An input is written, rendered and decoded again, so
// loudness and true peak are measured on the decoded samples and not just taken from the tool's
// own figures. Tags and chapters are read back through ffprobe. The loops reuse file names, so
// each result has to be checked before the next render overwrites it. ffmpeg and ffprobe must be
// present in /usr/bin.
constexpr double materialSeconds = 4.0;
// Exit code expected of a batch in which one input cannot be read, even when its other files are
// delivered.
constexpr int badInputExit = 3;

struct Delivery
{
    const char* extension;
    int kbps;
};

// Each row is rendered for two materials at every named target, so one more row costs two more
// renders per target.
constexpr Delivery deliveries[] = {
    { ".mp3", 64 },
    { ".mp3", 128 },
    { ".mp3", 192 },
    { ".ogg", 64 },
    { ".ogg", 128 },
    { ".ogg", 192 },
    { ".m4a", 64 },
    { ".m4a", 128 },
    { ".m4a", 192 },
    { ".opus", 48 },
    { ".opus", 96 },
};

class Delivering : public ToolFolderTest
{
protected:
    /** The file as a player decodes it: with ffmpeg into a float WAV, which libsndfile reads. */
    Sound decodedWithFfmpeg (const std::string& file) const
    {
        // One fixed name serves every call, so -y is needed below: with -nostdin, ffmpeg stops
        // with an error instead of asking when the file already exists.
        const auto decoded = path ("decoded.wav");
        // Float samples keep peaks above full scale that an integer format would clip, so a true
        // peak measured on the result is the decoder's own.
        const auto run = runProcess ({ "/usr/bin/ffmpeg", "-nostdin", "-v", "error", "-y", "-i", file, "-c:a", "pcm_f32le", decoded });
        // EXPECT and not ASSERT, because googletest's ASSERT macros return without a value and
        // cannot be used in a function that returns a Sound.
        EXPECT_EQ (run.exitCode, 0) << run.standardError;
        return readSound (decoded);
    }

    /** libsndfile's own decoders where it has one (MP3, Vorbis, Opus), ffmpeg's for M4A. */
    Sound decoded (const std::string& file) const
    {
        return juce::File (file).hasFileExtension ("m4a") ? decodedWithFfmpeg (file) : readSound (file);
    }

    /** The tags ffprobe finds in a file, as "NAME=value" lines (names in upper case). */
    juce::String tagsOf (const std::string& file) const
    {
        // Both levels are asked for because the place differs by container: ffprobe lists an MP3's
        // tags on the format, but the comments of Ogg and Opus files on the stream.
        const auto run = runProcess ({ "/usr/bin/ffprobe", "-v", "error", "-show_entries", "format_tags:stream_tags", "-of", "default=nw=1", file });
        // Values are turned to upper case along with the names, so genre=Podcast has to be looked
        // for as GENRE=PODCAST.
        return juce::String (run.standardOutput).replace ("TAG:", "").toUpperCase();
    }
};

TEST_F (Delivering, EveryLossyFormatAndBitRateLandsOnEveryNamedTargetAsItDecodes)
{
    const auto materials = finishingMaterials (materialSeconds);

    for (std::size_t m = 0; m < 2; ++m) // speech and music
    {
        const auto& material = materials[m];
        const auto input = path ("in.wav");
        writeSound (input, material.sound);

        for (const auto& delivery : deliveries)
        {
            for (const auto& target : namedTargets)
            {
                const auto label = material.name + " as " + delivery.extension + " " + std::to_string (delivery.kbps) + " kb/s at " + target.name;
                const auto output = path (std::string ("delivered") + delivery.extension);
                // A copy, since the material's own settings are needed unchanged for the next
                // target.
                auto arguments = material.settings;
                arguments.insert (arguments.end(), { "--loudness", target.name, "--bitrate", std::to_string (delivery.kbps), "-q", input, output });
                const auto run = render (arguments);
                // Has to stop the test: output has one name per extension, so after a failed
                // render the file of the previous target could be measured in its place.
                ASSERT_EQ (run.exitCode, 0) << label << ": " << run.standardError;

                const auto sound = decoded (output);
                // Checked before measuring, so that an empty decode is reported as such and not as
                // a missing loudness.
                ASSERT_GT (sound.frames(), 0) << label;
                const auto figures = measureWithEbur128 (sound);
                ASSERT_TRUE (figures.integratedLufs.has_value()) << label;
                // Loudness may miss by 0.2 LU either way, while the ceiling below has no
                // tolerance. Lossy coding can push peaks above those of the samples that were
                // encoded, so a ceiling kept only before encoding would not pass.
                EXPECT_NEAR (*figures.integratedLufs, target.lufs, 0.2) << label;
                EXPECT_LE (figures.truePeakDb, target.ceilingDb) << label << run.standardError;
            }
        }
    }
}

TEST_F (Delivering, ALossyFileDecodesToTheInputsLength)
{
    const auto input = path ("in.wav");
    // 48000 * 3 + 77 = 144077 frames is no multiple of an MP3 frame (1152) or an AAC frame (1024),
    // so encoder padding left in the file shows up in the count.
    const auto sound = steppedNoise (2, 48000, 48000 * 3 + 77, SF_FORMAT_WAV | SF_FORMAT_PCM_24);
    writeSound (input, sound);

    for (const auto* extension : { ".mp3", ".ogg", ".opus", ".m4a" })
    {
        const auto output = path (std::string ("out") + extension);
        const auto run = render ({ "--preset", "gentle", "--loudness", "podcast", "-q", input, output });
        ASSERT_EQ (run.exitCode, 0) << extension << ": " << run.standardError;

        // ffmpeg gives an M4A's last AAC frame whole (it honours the edit list's start, not its
        // end), so that one is within a frame; the others hold their length exactly.
        const auto frames = decodedWithFfmpeg (output).frames();
        EXPECT_NEAR (static_cast<double> (frames), static_cast<double> (sound.frames()), std::string (extension) == ".m4a" ? 1024.0 : 0.0) << extension;
    }
}

TEST_F (Delivering, AnEpisodesTagsAndLoudnessTagsReachItsMp3)
{
    // A take as a phone records it: AAC in M4A, with the episode's tags.
    const auto take = path ("take.wav");
    writeSound (take, finishingMaterials (materialSeconds)[0].sound);
    const auto m4a = path ("take.m4a");
    const auto encoded = runProcess ({ "/usr/bin/ffmpeg", "-nostdin", "-v", "error", "-y", "-i", take, "-c:a", "aac", "-b:a", "128k",
                                       "-metadata", "title=Épisode 12", "-metadata", "artist=Ana Ruiz", "-metadata", "album=Tidewell Talks",
                                       "-metadata", "track=12", "-metadata", "date=2026", "-metadata", "genre=Podcast", m4a });
    ASSERT_EQ (encoded.exitCode, 0) << encoded.standardError;

    const auto output = path ("episode.mp3");
    const auto run = render ({ "--preset", "speech", "--loudness", "podcast", "--tags", "replaygain", m4a, output });
    ASSERT_EQ (run.exitCode, 0) << run.standardError;
    // No --bitrate was passed, so this also pins the rate the tool chooses for itself.
    EXPECT_TRUE (juce::String (run.standardOutput).contains ("delivered      MP3 128 kb/s")) << run.standardOutput;

    const auto tags = tagsOf (output);

    for (const auto* expected : { "TITLE=ÉPISODE 12", "ARTIST=ANA RUIZ", "ALBUM=TIDEWELL TALKS", "TRACK=12", "DATE=2026", "GENRE=PODCAST" })
        EXPECT_TRUE (tags.contains (juce::CharPointer_UTF8 (expected))) << expected << " in\n"
                                                                        << tags;

    // ReplayGain against -18 LUFS of a file at -16: -2 dB, within the 0.2 LU it lands in.
    const auto gainAt = tags.indexOf ("REPLAYGAIN_TRACK_GAIN=");
    // indexOf gives -1 for a missing tag, and the substring below would then start at 21, in the
    // middle of some other tag.
    ASSERT_GE (gainAt, 0) << tags;
    // 22 is the length of "REPLAYGAIN_TRACK_GAIN=". getDoubleValue stops at the end of the number,
    // so a unit after it does no harm.
    EXPECT_NEAR (tags.substring (gainAt + 22).getDoubleValue(), -2.0, 0.2) << tags;
    // The peak is a linear factor and not decibels: a ceiling of -1 dB is about 0.891, so a peak
    // that keeps it begins with "0.".
    EXPECT_TRUE (tags.contains ("REPLAYGAIN_TRACK_PEAK=0.")) << tags;

    // Without --tags replaygain the episode's tags travel and no loudness tag is made up.
    const auto plain = path ("plain.mp3");
    ASSERT_EQ (render ({ "--preset", "speech", "--loudness", "podcast", "-q", m4a, plain }).exitCode, 0);
    EXPECT_TRUE (tagsOf (plain).contains ("ARTIST=ANA RUIZ"));
    EXPECT_FALSE (tagsOf (plain).contains ("REPLAYGAIN"));

    // An Opus file gets R128_TRACK_GAIN: -16 LUFS is 7 dB over -23, -1792 in 1/256 dB.
    const auto opus = path ("episode.opus");
    ASSERT_EQ (render ({ "--preset", "speech", "--loudness", "podcast", "--tags", "replaygain", "-q", m4a, opus }).exitCode, 0);
    const auto opusTags = tagsOf (opus);
    const auto r128At = opusTags.indexOf ("R128_TRACK_GAIN=");
    ASSERT_GE (r128At, 0) << opusTags;
    // 16 is the length of "R128_TRACK_GAIN=". The tolerance is the same 0.2 dB in the tag's units,
    // 51.2, so whole values from -1843 to -1741 pass.
    EXPECT_NEAR (opusTags.substring (r128At + 16).getIntValue(), -1792, 0.2 * 256) << opusTags;
}

TEST_F (Delivering, AnEpisodesChaptersReachItsFileAtTheirTimesWhateverTheRate)
{
    // An M4A with chapters as ffmpeg writes them from a chapter list, one past the file's end;
    // ffprobe reads them back from each format (CHAP frames, chapter comments, M4A chapters).
    const auto take = path ("take.wav");
    writeSound (take, finishingMaterials (materialSeconds)[0].sound);
    const auto chapters = path ("chapters.txt");
    // The stream is a temporary, closed at the end of this statement, so the list is complete on
    // disk before ffmpeg reads it. Times are in milliseconds: START=1234 is 1.234 s.
    std::ofstream (chapters) << ";FFMETADATA1\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=1234\ntitle=Welcome\n"
                             << "[CHAPTER]\nTIMEBASE=1/1000\nSTART=1234\nEND=3500\ntitle=Guest: Ana Ruiz\n"
                             << "[CHAPTER]\nTIMEBASE=1/1000\nSTART=3500\nEND=4000\ntitle=Thanks\n"
                             << "[CHAPTER]\nTIMEBASE=1/1000\nSTART=9000\nEND=9500\ntitle=After the end\n";
    const auto m4a = path ("take.m4a");
    // -map 0 takes the audio from the WAV and -map_chapters 1 takes the chapters from the second
    // input, the list.
    const auto encoded = runProcess ({ "/usr/bin/ffmpeg", "-nostdin", "-v", "error", "-y", "-i", take, "-i", chapters, "-map", "0", "-map_chapters", "1", "-c:a", "aac", m4a });
    ASSERT_EQ (encoded.exitCode, 0) << encoded.standardError;

    const struct
    {
        const char* output;
        const char* rate;
    } cases[] = { { "episode.mp3", "44100" }, { "episode.m4a", "32000" }, { "same-rate.mp3", "48000" }, { "episode.opus", "44100" }, { "episode.ogg", "22050" }, { "episode.flac", "96000" } };

    for (const auto& c : cases)
    {
        const auto output = path (c.output);
        const auto run = render ({ "--preset", "speech", "--loudness", "podcast", "--rate", c.rate, "-q", m4a, output });
        ASSERT_EQ (run.exitCode, 0) << c.output << ": " << run.standardError;

        const auto read = runProcess ({ "/usr/bin/ffprobe", "-v", "error", "-show_entries", "chapter=start_time:chapter_tags=title", "-of", "csv=p=0", output });
        // Compared as text, so a start time has to agree to the last digit printed. A position
        // carried over in samples would fail: sample 59232 is 1.234 s at 48000 Hz but 1.343 s at
        // 44100 Hz. Three lines are expected from four chapters, as the one at 9 s starts after
        // the 4 s take has ended.
        EXPECT_EQ (read.standardOutput, "0.000000,Welcome\n1.234000,Guest: Ana Ruiz\n3.500000,Thanks\n") << c.output;
    }
}

TEST_F (Delivering, ABatchToMp3FinishesEveryGoodFileAndReportsWhatItDelivered)
{
    const auto materials = finishingMaterials (materialSeconds);
    writeSound (path ("a.wav"), materials[0].sound);
    // The third material, which the sweep over formats and targets leaves out.
    writeSound (path ("b.wav"), materials[2].sound);
    juce::File (path ("bad.wav")).replaceWithText ("not a sound at all");

    // The bad file stands between the good ones, so b.mp3 exists only if the batch goes on after a
    // failure.
    const auto run = render ({ "-q", "--preset", "gentle", "--loudness", "podcast", "--format", "mp3", "--bitrate", "96", "--tags", "replaygain",
                               "--report", path ("report.json"), "--out-dir", path ("out"), path ("a.wav"), path ("bad.wav"), path ("b.wav") });
    // Not fatal, so the good files and the report are still checked when the exit code is wrong.
    EXPECT_EQ (run.exitCode, badInputExit) << run.standardError;

    for (const auto* name : { "a.mp3", "b.mp3" })
    {
        const auto figures = measureWithEbur128 (readSound (path (std::string ("out/") + name)));
        ASSERT_TRUE (figures.integratedLufs.has_value()) << name;
        EXPECT_NEAR (*figures.integratedLufs, -16.0, 0.2) << name;
        EXPECT_LE (figures.truePeakDb, -1.0) << name;
        EXPECT_TRUE (tagsOf (path (std::string ("out/") + name)).contains ("REPLAYGAIN_TRACK_GAIN")) << name;
    }

    // A failed input must leave no output behind, not even an empty file.
    EXPECT_FALSE (juce::File (path ("out/bad.mp3")).exists());

    const auto report = juce::JSON::parse (juce::File (path ("report.json")).loadFileAsString());
    // Needed before the loop, since getArray returns null for anything that is not an array and
    // the loop dereferences it.
    ASSERT_TRUE (report.isArray());
    // One row per input, the failed one included.
    ASSERT_EQ (report.size(), 3);

    for (const auto& row : *report.getArray())
    {
        if (row["file"].toString().endsWith ("bad.wav"))
        {
            // Only the status is checked for the failed row; the figures below are expected of
            // delivered files.
            EXPECT_EQ (row["status"].toString(), "failed");
            continue;
        }

        EXPECT_EQ (row["status"].toString(), "ok");
        EXPECT_NEAR (static_cast<double> (row["loudness_out_lufs"]), -16.0, 0.2) << row["file"].toString();
        EXPECT_LE (static_cast<double> (row["true_peak_out_dbtp"]), -1.0) << row["file"].toString();
        EXPECT_NEAR (static_cast<double> (row["replaygain_track_gain_db"]), -2.0, 0.2);
        EXPECT_TRUE (row["tags"].toString().contains ("REPLAYGAIN_TRACK_GAIN")) << row["tags"].toString();
        EXPECT_GE (static_cast<double> (row["passes"]), 1.0);
    }
}
TEST_F (Delivering, AMonoFileMeetsANamedTargetAsHeardAndANumberAsMeasured)
{
    // A stereo take delivered as mono: the downmix is what is measured and finished.
    writeSound (path ("in.wav"), finishingMaterials (materialSeconds)[0].sound);

    const struct
    {
        const char* loudness;
        // The loudness the mono file itself should measure. One channel reads 10 * log10(2) =
        // 3.0103 LU below the same signal in two, so podcast's -16 becomes -19.0103 here, and
        // anything from about -19.21 to -18.81 passes.
        double lufs;
    } cases[] = {
        { "podcast", -16.0 - 3.0103 }, // -16 LUFS as two speakers play it
        { "-16", -16.0 }, // a number is the figure as measured
    };

    for (const auto& c : cases)
    {
        for (const auto* extension : { ".wav", ".mp3" })
        {
            const auto output = path (std::string ("mono") + extension);
            const auto run = render ({ "--preset", "speech", "--mono", "--loudness", c.loudness, "-q", path ("in.wav"), output });
            ASSERT_EQ (run.exitCode, 0) << run.standardError;

            const auto sound = decoded (output);
            // The encoder must keep the single channel: the same signal in two channels would
            // measure about 3 LU higher and miss the figure below.
            EXPECT_EQ (sound.channels, 1) << c.loudness << extension;
            const auto figures = measureWithEbur128 (sound);
            ASSERT_TRUE (figures.integratedLufs.has_value());
            EXPECT_NEAR (*figures.integratedLufs, c.lufs, 0.2) << c.loudness << extension;
            EXPECT_LE (figures.truePeakDb, -1.0) << c.loudness << extension;
        }
    }

    // The two options contradict each other and must be refused. in.wav still exists from above,
    // so a missing input cannot be the cause.
    EXPECT_NE (render ({ "--mono", "--stereo", path ("in.wav"), path ("x.wav") }).exitCode, 0);
}

TEST_F (Delivering, ANewRateRunsThroughTheWholeChainAndKeepsTheDuration)
{
    const struct
    {
        int from, to;
        const char* extension;
    } cases[] = { { 44100, 48000, ".wav" }, { 96000, 44100, ".mp3" }, { 48000, 22050, ".flac" } };

    for (const auto& c : cases)
    {
        const auto label = std::to_string (c.from) + " -> " + std::to_string (c.to) + c.extension;
        // Written at the case's own rate, so each render really has to convert: one case goes up
        // and two go down.
        writeSound (path ("in.wav"), finishingMaterials (materialSeconds, c.from)[0].sound);
        const auto output = path (std::string ("rate") + c.extension);
        const auto run = render ({ "--preset", "speech", "--rate", std::to_string (c.to), "--loudness", "podcast", "-q", path ("in.wav"), output });
        ASSERT_EQ (run.exitCode, 0) << label << ": " << run.standardError;

        const auto sound = decoded (output);
        EXPECT_EQ (sound.sampleRate, c.to) << label;
        // Four seconds at the new rate, give or take one frame: 192000 frames at 48000 Hz, 176400
        // at 44100 and 88200 at 22050.
        EXPECT_NEAR (static_cast<double> (sound.frames()), materialSeconds * c.to, 1.0) << label;
        const auto figures = measureWithEbur128 (sound);
        ASSERT_TRUE (figures.integratedLufs.has_value()) << label;
        EXPECT_NEAR (*figures.integratedLufs, -16.0, 0.2) << label;
        EXPECT_LE (figures.truePeakDb, -1.0) << label;
    }

    // Exit code 2, not the 3 of an unreadable file: the input is good and the rate asked for is
    // what gets refused.
    EXPECT_EQ (render ({ "--rate", "100", path ("in.wav"), path ("x.wav") }).exitCode, 2);
}
} // namespace
} // namespace tidewell::test
