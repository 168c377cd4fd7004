// Chapters carried from file to file: every pair of formats that holds chapters keeps their
// times (to the millisecond) and titles, inputs made as other programs make them (ffmpeg's
// -map_chapters for MP3 and M4A, TagLib's comments for FLAC, Opus and Vorbis); hostile
// chapters are cleaned, bounded or dropped.
#include "tidewell-render/files/CarriedTags.h"
#include "tidewell-render/files/EncodedFileWriter.h"
#include "tidewell-render/files/OutputFormats.h"
#include "tidewell-render/files/TagFile.h"

#include "ToolProcess.h"
#include "tests/support/FreshTemporaryFolder.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstdlib>
#include <fstream>
#include <vector>

namespace tidewell::render
{
namespace
{
struct Container
{
    const char* extension;
    TagContainer tags;
    bool madeByFfmpeg; // -map_chapters from an ffmetadata file; the others' comments by TagLib
};

// Serves as both the sources and the targets of the pair test, so the five rows give 25
// conversions. A new row needs an extension that makeFile() can encode.
constexpr Container chapterContainers[] = {
    { ".mp3", TagContainer::mp3, true },
    { ".m4a", TagContainer::m4a, true },
    { ".flac", TagContainer::flac, false },
    { ".opus", TagContainer::opus, false },
    { ".ogg", TagContainer::vorbis, false },
};

// 3000 ms, which makes the last episode chapter at 2999 the latest one that still lies inside the
// file.
constexpr int fileSeconds = 3;

// An episode's chapters, the last one close to the end, with text beyond ASCII.
const std::vector<CarriedTags::Chapter> episodeChapters = {
    { 0, "Intro" },
    { 1234, "Épisode — the harbour" },
    { 2999, "北川 — last word" },
};

// Reduces chapters to plain pairs, which compare with == and which GoogleTest can print when a
// check fails. The order is kept, so a comparison also checks sorting.
std::vector<std::pair<std::int64_t, std::string>> timesAndTitles (const std::vector<CarriedTags::Chapter>& chapters)
{
    std::vector<std::pair<std::int64_t, std::string>> list;

    for (const auto& chapter : chapters)
        list.emplace_back (chapter.startMs, chapter.title);

    return list;
}

class ChapterCarrying : public testing::Test
{
protected:
    void SetUp() override { folder = test::makeFreshTemporaryFolder ("tidewell-chapters-test"); }
    void TearDown() override { folder.deleteRecursively(); }
    std::string path (const std::string& name) const { return folder.getChildFile (name).getFullPathName().toStdString(); }

    /** Three seconds of silence in the container's format; an M4A with `chapters`, if given. */
    std::string makeFile (const std::string& stem, const Container& container, const CarriedTags* chapters = nullptr) const
    {
        const auto file = path (stem + container.extension);
        // Interleaved stereo: 48000 frames x 2 channels x 3 seconds = 288000 floats. The write
        // calls below count frames instead, 144000 of them.
        std::vector<float> silence (48000 * 2 * fileSeconds, 0.0f);

        // FLAC goes through libsndfile and leaves here early, with `chapters` unused; its chapters
        // are comments that writeTags() adds afterwards.
        if (container.tags == TagContainer::flac)
        {
            SF_INFO info {};
            info.samplerate = 48000;
            info.channels = 2;
            info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
            auto* sound = sf_open (file.c_str(), SFM_WRITE, &info);
            sf_writef_float (sound, silence.data(), 48000 * fileSeconds);
            sf_close (sound);
            return file;
        }

        // Neither the format nor its codec is checked before it is dereferenced, so the extension
        // must be one that has an encoder.
        const auto codec = *outputFormatOf (file)->codec;
        EncodedFileWriter writer (file, file, { codec, 128, false }, 2, 48000, chapters);
        writer.write (silence.data(), 48000 * fileSeconds);
        // Closed before the path is returned, because callers go on to rewrite the file's tags.
        writer.close();
        return file;
    }

    /** The episode's chapters in the container, written as another program writes them. */
    std::string makeChapteredInput (const Container& container) const
    {
        if (container.madeByFfmpeg)
        {
            const auto metadata = path ("chapters.txt");
            std::ofstream text (metadata);
            text << ";FFMETADATA1\n";

            // Each chapter ends where the next one starts, and the last ends with the file: 0 to
            // 1234, 1234 to 2999, 2999 to 3000, in the milliseconds that TIMEBASE declares.
            for (std::size_t i = 0; i < episodeChapters.size(); ++i)
                text << "[CHAPTER]\nTIMEBASE=1/1000\nSTART=" << episodeChapters[i].startMs << "\nEND="
                     << (i + 1 < episodeChapters.size() ? episodeChapters[i + 1].startMs : fileSeconds * 1000) << "\ntitle=" << episodeChapters[i].title << "\n";

            // Flushes the text to disk before ffmpeg opens it; left to the destructor, that would
            // happen only after the run.
            text.close();
            const auto file = path (std::string ("input") + container.extension);
            // Input 0 is the generated silence and input 1 the metadata file: -map 0 takes the
            // audio from the first, -map_chapters 1 the chapters from the second.
            const auto made = test::runProcess ({ "/usr/bin/ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i", "anullsrc=r=48000:cl=stereo:d=" + std::to_string (fileSeconds),
                                                  "-i", metadata, "-map", "0", "-map_chapters", "1", "-b:a", "128k", file });
            // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that
            // returns a value.
            EXPECT_EQ (made.exitCode, 0) << made.standardError;
            return file;
        }

        // The comments as the convention writes them: CHAPTER001=00:00:01.234, CHAPTER001NAME=...
        const auto file = makeFile ("input", container);
        CarriedTags raw;

        for (std::size_t i = 0; i < episodeChapters.size(); ++i)
        {
            // The convention uses three digits. The fixed "00" prefix gives them for up to nine
            // chapters, so a longer episode list would need real padding.
            const auto number = "CHAPTER00" + std::to_string (i + 1);
            raw.properties.push_back ({ number, { chapterTimeText (episodeChapters[i].startMs) } });
            raw.properties.push_back ({ number + "NAME", { episodeChapters[i].title } });
        }

        // The chapters go in as ordinary text properties and `raw.chapters` stays empty, so the
        // file holds what a foreign program would have written and reading it exercises the
        // comment parser.
        writeTags (file, file, container.tags, raw);
        return file;
    }

    /** ffprobe's chapters of a file, as "start,title" lines: a reader that is not ours. */
    static std::string chaptersFfprobeReads (const std::string& file)
    {
        // csv=p=0 drops the section name from each line, leaving just the start time and the
        // title.
        const auto run = test::runProcess ({ "/usr/bin/ffprobe", "-v", "error", "-show_entries", "chapter=start_time:chapter_tags=title", "-of", "csv=p=0", file });
        return run.standardOutput;
    }

    juce::File folder;
};

TEST_F (ChapterCarrying, ChaptersKeepTheirTimesAndTitlesAcrossEveryPairOfFormatsThatHoldThem)
{
    const auto expected = timesAndTitles (episodeChapters);

    for (const auto& from : chapterContainers)
    {
        const auto input = makeChapteredInput (from);
        auto carried = readTags (input);
        // The bound is 3000 ms, so the chapter at 2999 has to survive it.
        carried.keepChaptersWithin (fileSeconds * 1000);
        EXPECT_EQ (timesAndTitles (carried.chapters), expected) << "read from " << from.extension;

        // Chapter comments travel as chapters, never as text tags besides them.
        for (const auto& [name, values] : carried.properties)
            EXPECT_FALSE (isChapterFieldName (name)) << from.extension << ": " << name;

        for (const auto& to : chapterContainers)
        {
            const auto label = std::string (from.extension) + " -> " + to.extension;
            // The carried tags are given to the encoder as well as to writeTags() below, because
            // an M4A takes its chapters while it is being written.
            const auto target = makeFile ("target", to, &carried);
            const auto written = writeTags (target, target, to.tags, carried);
            // writeTags() returns the names of what it stored; chapters are reported under the
            // single name "CHAPTERS", whatever the container calls them.
            EXPECT_NE (std::find (written.begin(), written.end(), "CHAPTERS"), written.end()) << label;

            const auto back = readTags (target);
            EXPECT_EQ (timesAndTitles (back.chapters), expected) << label;

            for (const auto& [name, values] : back.properties)
                EXPECT_FALSE (isChapterFieldName (name)) << label << ": " << name;

            // ffmpeg reads MP3's CHAP frames and M4A's chapters the same, to the millisecond.
            if (to.madeByFfmpeg)
            {
                // ffprobe prints seconds with six decimals, so 1234 ms must read 1.234000. A start
                // rounded to a coarser unit would show up here even if our own reader undid the
                // rounding.
                EXPECT_EQ (chaptersFfprobeReads (target), "0.000000,Intro\n1.234000,Épisode — the harbour\n2.999000,北川 — last word\n") << label;
            }
        }
    }
}

TEST_F (ChapterCarrying, AWavFileHoldsNoChaptersAndTheRestOfItsTagsStillTravel)
{
    CarriedTags tags;
    tags.set ("TITLE", "Episode");
    tags.chapters = episodeChapters;
    tags.lengthMs = fileSeconds * 1000;

    const auto file = path ("episode.wav");
    SF_INFO info {};
    info.samplerate = 48000;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    std::vector<float> silence (48000, 0.0f);
    auto* sound = sf_open (file.c_str(), SFM_WRITE, &info);
    sf_writef_float (sound, silence.data(), 48000);
    sf_close (sound);

    EXPECT_FALSE (holdsChapters (TagContainer::wav));
    // The whole list is compared, so a "CHAPTERS" entry claimed for a WAV would fail as surely as
    // a lost title.
    EXPECT_EQ (writeTags (file, file, TagContainer::wav, tags), std::vector<std::string> { "TITLE" });
    EXPECT_TRUE (readTags (file).chapters.empty());
}

// A time text and the milliseconds it must give; nullopt means that the text has to be refused.
struct TimeText
{
    const char* text;
    std::optional<std::int64_t> ms;
};

TEST_F (ChapterCarrying, ChapterCommentTimesAreReadStrictly)
{
    // The fraction is decimal, not a count of milliseconds: "1:02:03.4" is 3723 s plus 400 ms.
    // Digits beyond the third are cut, not rounded (1.23456789 gives 1234), but ten of them are
    // refused. Text after "-->" is an end time and is ignored. Minutes and seconds stop at 59,
    // hours at three digits.
    const TimeText cases[] = {
        { "00:00:00.000", 0 },
        { "00:05:00.000", 300000 },
        { "1:02:03.4", 3723400 },
        { "00:00:01.23456789", 1234 },
        { "00:00:07", 7000 },
        { "00:00:01.500-->00:00:02.000", 1500 },
        { "999:59:59.999", ((999LL * 60 + 59) * 60 + 59) * 1000 + 999 },
        { "", std::nullopt },
        { "12", std::nullopt },
        { "00:60:00.000", std::nullopt },
        { "00:00:60", std::nullopt },
        { "-00:00:01", std::nullopt },
        { "00:00:01.", std::nullopt },
        { "00:00:01.5x", std::nullopt },
        { "1000:00:00", std::nullopt },
        { "00:00:01.0000000001", std::nullopt },
        { "%s:%n:%x", std::nullopt },
    };

    for (const auto& c : cases)
        EXPECT_EQ (chapterTimeMs (c.text), c.ms) << c.text;

    // Writing a time and reading it back must lose nothing, from zero up to 23:59:59.999, the last
    // millisecond of a day.
    for (const std::int64_t ms : { 0LL, 999LL, 1234LL, 3723400LL, 86399999LL })
        EXPECT_EQ (chapterTimeMs (chapterTimeText (ms)), ms) << ms;
}

TEST_F (ChapterCarrying, HostileChaptersAreCleanedBoundedOrDropped)
{
    // The explicit length of 12 keeps the NUL and the 'z' after it in the first title; built from
    // a plain literal the string would end at the NUL.
    std::vector<CarriedTags::Chapter> hostile = {
        { 2000, std::string ("a\x1b[31mred\x07\x00z", 12) },
        { -5, "before the start" },
        { 25LL * 3600 * 1000, "past a day" },
        { 1000, "caf\xc3 \xff ok" },
        { 1000, "same instant, second" },
        { 3000, std::string (longestChapterTitleBytes + 1, 'x') },
        { 500, "line\nbreak" },
    };

    // Sorted by time. Control characters and broken UTF-8 bytes vanish, which leaves two spaces in
    // "caf  ok", while a line break becomes a space. Of two chapters at 1000 the first listed
    // stays. A title one byte too long is emptied but its chapter is kept; the times -5 and 25
    // hours are dropped whole.
    const std::vector<std::pair<std::int64_t, std::string>> expected = {
        { 500, "line break" },
        { 1000, "caf  ok" },
        { 2000, "a[31mredz" },
        { 3000, "" }
    };
    EXPECT_EQ (timesAndTitles (cleanChapters (hostile)), expected);

    // Far too many: the first mostChapters in time are kept.
    std::vector<CarriedTags::Chapter> many;

    // Built latest first, from 50000 down to 10, so that cutting the list before sorting it would
    // keep the wrong end.
    for (int i = 5000; i > 0; --i)
        many.push_back ({ i * 10LL, "c" });

    const auto kept = cleanChapters (many);
    // ASSERT, because front() and back() below need a list that is not empty.
    ASSERT_EQ (kept.size(), mostChapters);
    EXPECT_EQ (kept.front().startMs, 10);
    EXPECT_EQ (kept.back().startMs, static_cast<std::int64_t> (mostChapters) * 10);

    // Chapters past the file's end are dropped where the length is known.
    CarriedTags tags;
    // The bound is exclusive: in a file of 3000 ms a chapter at 2999 stays and one at 3000 goes.
    tags.chapters = cleanChapters ({ { 0, "a" }, { 2999, "b" }, { 3000, "c" }, { 90000, "d" } });
    tags.keepChaptersWithin (3000);
    EXPECT_EQ (timesAndTitles (tags.chapters), (std::vector<std::pair<std::int64_t, std::string>> { { 0, "a" }, { 2999, "b" } }));
}

TEST_F (ChapterCarrying, HostileChapterCommentsInAFileCarryCleanOrNotAtAll)
{
    const auto ogg = Container { ".opus", TagContainer::opus, false };
    const auto file = makeFile ("hostile", ogg);
    CarriedTags raw;
    // Numbering from 000 has to be read too, not only the 001 that makeChapteredInput() starts
    // with.
    raw.properties.push_back ({ "CHAPTER000", { "00:00:00.500" } });
    raw.properties.push_back ({ "CHAPTER000NAME", { "bell\x07 ring\x1b" } });
    // An unreadable time takes its title with it: "lost" must not turn up on any other chapter.
    raw.properties.push_back ({ "CHAPTER001", { "not a time" } });
    raw.properties.push_back ({ "CHAPTER001NAME", { "lost" } });
    raw.properties.push_back ({ "CHAPTER002", { "00:00:01.000" } });
    raw.properties.push_back ({ "CHAPTER002NAME", { std::string (longestChapterTitleBytes * 4, 'y') } });
    raw.properties.push_back ({ "CHAPTER003", { "00:10:00.000" } }); // past the file's end
    raw.properties.push_back ({ "CHAPTER004", { "00:00:00.500" } }); // a second chapter at one instant
    writeTags (file, file, ogg.tags, raw);

    auto carried = readTags (file);
    carried.keepChaptersWithin (fileSeconds * 1000);
    // Of five chapters two are left: 001 has no valid time, 003 lies at ten minutes in a
    // three-second file, and 004 repeats the instant of 000. Chapter 002 loses only its overlong
    // title.
    EXPECT_EQ (timesAndTitles (carried.chapters), (std::vector<std::pair<std::int64_t, std::string>> { { 500, "bell ring" }, { 1000, "" } }));

    const auto target = makeFile ("carried", { ".mp3", TagContainer::mp3, true });
    EXPECT_NO_THROW (writeTags (target, target, TagContainer::mp3, carried));
    // The cleaned list must pass through MP3 unchanged, including the chapter whose title is
    // empty.
    EXPECT_EQ (timesAndTitles (readTags (target).chapters), timesAndTitles (carried.chapters));
}
} // namespace
} // namespace tidewell::render
