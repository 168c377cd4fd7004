// Tags carried from file to file with TagLib: every supported pair of formats keeps the common
// tags and the cover, hostile tag text is cleaned or dropped, loudness tags read as players do.
#include "tidewell-render/files/CarriedTags.h"
#include "tidewell-render/files/EncodedFileWriter.h"
#include "tidewell-render/files/LoudnessTags.h"
#include "tidewell-render/files/OutputFormats.h"
#include "tidewell-render/files/TagFile.h"

#include "tests/support/FreshTemporaryFolder.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <vector>

namespace tidewell::render
{
namespace
{
// Makes short sound files in each supported container, tags them with writeTags and checks what
// readTags gives back. Between the two, tags travel as CarriedTags: a list of names with their
// values, plus pictures. The table of containers drives the round trips, so a format added there
// is tested against all the others. The loudness figures are checked in memory, with no file
// involved.
struct Container
{
    // The extension picks the encoder in makeFile and the tags value tells writeTags what to
    // write, so the two have to describe the same format.
    const char* extension;
    TagContainer tags;
};

// The order matters: a test below picks MP3 and Opus by their positions 0 and 2.
constexpr Container containers[] = {
    { ".mp3", TagContainer::mp3 },
    { ".flac", TagContainer::flac },
    { ".opus", TagContainer::opus },
    { ".ogg", TagContainer::vorbis },
    { ".m4a", TagContainer::m4a },
    { ".wav", TagContainer::wav },
};

// What an episode carries, with text beyond ASCII.
const std::vector<std::pair<std::string, std::string>> episodeTags = {
    { "TITLE", "Épisode 12 — Tides & Currents" },
    { "ARTIST", "Ana Ruiz, 北川" },
    { "ALBUM", "Tidewell Talks" },
    { "TRACKNUMBER", "12" },
    { "DATE", "2026" },
    { "GENRE", "Podcast" },
    { "COMMENT", "Recorded at the harbour" },
};

// The PNG signature and eight filler bytes, not an image that could be shown. The signature
// contains line breaks and a control character, so a cover treated as text would come back
// changed.
const std::vector<std::uint8_t> coverBytes = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 1, 2, 3, 4, 5, 6, 7, 8 };

// Names are compared exactly, case included, and the first match wins. A missing name gives an
// empty list, so tests for an absent tag simply check for that.
std::vector<std::string> valuesOf (const CarriedTags& tags, const std::string& name)
{
    for (const auto& [key, values] : tags.properties)
        if (key == name)
            return values;

    return {};
}

class TagCarrying : public testing::Test
{
protected:
    // A new folder for every test, so files of the same name from another test cannot be read by
    // mistake.
    void SetUp() override { folder = test::makeFreshTemporaryFolder ("tidewell-tags-test"); }
    void TearDown() override { folder.deleteRecursively(); }
    std::string path (const std::string& name) const { return folder.getChildFile (name).getFullPathName().toStdString(); }

    /** A second of sound in the container's format, untagged. */
    std::string makeFile (const std::string& stem, const Container& container) const
    {
        const auto file = path (stem + container.extension);
        // Interleaved stereo: 96000 values are 48000 frames.
        std::vector<float> silence (48000 * 2, 0.0f);

        // libsndfile writes WAV and FLAC directly; the other formats go through the tool's own
        // encoder.
        if (container.tags == TagContainer::wav || container.tags == TagContainer::flac)
        {
            SF_INFO info {};
            info.samplerate = 48000;
            info.channels = 2;
            info.format = (container.tags == TagContainer::wav ? SF_FORMAT_WAV : SF_FORMAT_FLAC) | SF_FORMAT_PCM_16;
            auto* sound = sf_open (file.c_str(), SFM_WRITE, &info);
            sf_writef_float (sound, silence.data(), 48000);
            sf_close (sound);
            return file;
        }

        // Dereferenced without a check, so the extension must be one that outputFormatOf knows and
        // that has a codec.
        const auto codec = *outputFormatOf (file)->codec;
        EncodedFileWriter writer (file, file, { codec, 128, false }, 2, 48000);
        writer.write (silence.data(), 48000);
        // The file has to be finished before its path is returned, because the tests open it again
        // straight away to write tags.
        writer.close();
        return file;
    }

    juce::File folder;
};

TEST_F (TagCarrying, EveryCommonTagAndTheCoverSurviveEveryPairOfFormats)
{
    CarriedTags episode;

    for (const auto& [name, value] : episodeTags)
        episode.set (name, value);

    episode.pictures.push_back ({ "image/png", "cover", 3, coverBytes });

    for (const auto& from : containers)
    {
        // The tags are read back from a real source file, so the second step gets what this
        // container's reader delivers and not the values typed in above.
        const auto source = makeFile ("source", from);
        writeTags (source, source, from.tags, episode);
        const auto carried = readTags (source);

        for (const auto& to : containers)
        {
            const auto label = std::string (from.extension) + " -> " + to.extension;
            // Made anew for each pair, so that tags from the previous pair cannot pass for carried
            // ones. Six containers give 36 pairs, a format to itself included.
            const auto target = makeFile ("target", to);
            const auto written = writeTags (target, target, to.tags, carried);
            const auto back = readTags (target);

            for (const auto& [name, value] : episodeTags)
            {
                // M4A has no comment atom TagLib maps from COMMENT... it has: ©cmt.
                EXPECT_EQ (valuesOf (back, name), std::vector<std::string> { value }) << label << ": " << name;
                // writeTags also reports the names it wrote, and that answer has to agree with
                // what is really in the file.
                EXPECT_NE (std::find (written.begin(), written.end(), name), written.end()) << label << ": " << name;
            }

            ASSERT_EQ (back.pictures.size(), 1u) << label;
            EXPECT_EQ (back.pictures[0].data, coverBytes) << label;
            EXPECT_EQ (back.pictures[0].mimeType, "image/png") << label;
        }
    }
}

TEST_F (TagCarrying, TheOldFilesLoudnessAndEncoderTagsAreLeftBehind)
{
    CarriedTags old;
    old.set ("TITLE", "Take 3");
    old.set ("REPLAYGAIN_TRACK_GAIN", "+4.00 dB");
    old.set ("R128_TRACK_GAIN", "-512");
    old.set ("ENCODER", "some encoder 1.0");

    // The same tags go into an MP3 and an Opus file, so both kinds of loudness tag are tried in
    // both.
    for (const auto& container : { containers[0], containers[2] })
    {
        const auto file = makeFile ("old", container);
        writeTags (file, file, container.tags, old);
        const auto carried = readTags (file);

        // The title shows that tags were written and read at all; without it, the checks for
        // absent tags would also pass on an untagged file.
        EXPECT_EQ (valuesOf (carried, "TITLE"), std::vector<std::string> { "Take 3" }) << container.extension;

        for (const auto* stale : { "REPLAYGAIN_TRACK_GAIN", "R128_TRACK_GAIN", "ENCODER" })
            EXPECT_TRUE (valuesOf (carried, stale).empty()) << container.extension << ": " << stale;
    }
}

// One sample of text and what cleanTagText must make of it; the label names the sample when a
// check fails.
struct HostileText
{
    const char* what;
    std::string text, clean;
};

TEST_F (TagCarrying, HostileTagTextIsCleanedOrDroppedAndNeverCrashes)
{
    // The first text has its length given because it contains a zero byte. Control characters
    // vanish, while line breaks and tabs become one space each, so "\r\n" leaves two. In the
    // third, the broken bytes are removed and the space left at the end goes too. The C1 text is
    // split into several literals because "b" and "c" are hex digits and would be taken into the
    // escape before them. One byte over the limit drops the whole text; exactly at the limit it is
    // kept.
    const HostileText hostile[] = {
        { "control characters", std::string ("a\x1b[31mred\x07\x00z", 12), "a[31mredz" },
        { "line breaks", "one\ntwo\r\nthree\t4", "one two  three 4" },
        { "invalid UTF-8", "caf\xc3 \xff\xfe ok \xe2\x82", "caf  ok" },
        { "overlong and surrogate forms", "\xc0\xaf/\xed\xa0\x80x", "/x" },
        { "C1 controls and separators", "a\xc2\x85"
                                        "b\xe2\x80\xa8"
                                        "c",
          "abc" },
        { "very long", std::string (longestTagTextBytes + 1, 'x'), "" },
        { "longest kept", std::string (longestTagTextBytes, 'y'), std::string (longestTagTextBytes, 'y') },
        { "format directives", "%s%n%x %99999d", "%s%n%x %99999d" },
    };

    for (const auto& h : hostile)
        EXPECT_EQ (cleanTagText (h.text), h.clean) << h.what;

    // A name is refused when it is empty, holds "=" or a line break, or runs to 65 characters. In
    // Vorbis comments "=" ends the name, so a name containing it would read back as a different
    // tag.
    EXPECT_FALSE (isCleanTagName (""));
    EXPECT_FALSE (isCleanTagName ("TITLE=x"));
    EXPECT_FALSE (isCleanTagName ("TI\nTLE"));
    EXPECT_FALSE (isCleanTagName (std::string (65, 'A')));
    EXPECT_TRUE (isCleanTagName ("REPLAYGAIN_TRACK_GAIN"));

    // Written raw into a file and carried on: what comes out is clean, whatever went in.
    for (const auto& container : containers)
    {
        const auto file = makeFile ("hostile", container);
        CarriedTags raw;

        // The text goes straight into the properties without passing through set. The first three
        // samples get names of their own, and the other five all become COMMENT.
        for (std::size_t i = 0; i < std::size (hostile); ++i)
            raw.properties.push_back ({ i == 0 ? "TITLE" : i == 1 ? "ARTIST"
                                            : i == 2              ? "ALBUM"
                                                                  : "COMMENT",
                                        { hostile[i].text } });

        writeTags (file, file, container.tags, raw);
        const auto carried = readTags (file);

        for (const auto& [name, values] : carried.properties)
        {
            EXPECT_TRUE (isCleanTagName (name)) << container.extension;

            for (const auto& value : values)
            {
                // Text that is already clean must pass through cleanTagText unchanged, so this
                // holds exactly when nothing unclean came back. Tags that were dropped on the way
                // are not counted as errors.
                EXPECT_EQ (cleanTagText (value), value) << container.extension << ": " << name;
                EXPECT_LE (value.size(), longestTagTextBytes) << container.extension;
            }
        }

        const auto target = makeFile ("carried", container);
        EXPECT_NO_THROW (writeTags (target, target, container.tags, carried)) << container.extension;
    }
}

TEST_F (TagCarrying, LoudnessTagsReadAsReplayGainAndOpusPlayersReadThem)
{
    struct Case
    {
        double lufs, truePeakDb;
        TagContainer container;
        const char* name;
        const char* value;
    };

    // ReplayGain is the distance to -18 LUFS: -16 gives -2.00 dB and -23 gives 5.00 dB. The peak
    // is a linear factor, so -1 dB becomes 0.891251. The Opus tag is measured from -23 LUFS in
    // steps of 1/256 dB: -16 gives -7 dB, and -7 * 256 = -1792.
    const Case cases[] = {
        { -16.0, -1.0, TagContainer::mp3, "REPLAYGAIN_TRACK_GAIN", "-2.00 dB" },
        { -16.0, -1.0, TagContainer::mp3, "REPLAYGAIN_TRACK_PEAK", "0.891251" },
        { -23.0, -1.0, TagContainer::flac, "REPLAYGAIN_TRACK_GAIN", "5.00 dB" },
        { -19.37, -2.0, TagContainer::m4a, "REPLAYGAIN_TRACK_GAIN", "1.37 dB" },
        { -16.0, -1.0, TagContainer::opus, "R128_TRACK_GAIN", "-1792" }, // -7 dB in 1/256 dB
        { -23.0, -1.0, TagContainer::opus, "R128_TRACK_GAIN", "0" },
    };

    for (const auto& c : cases)
    {
        CarriedTags tags;
        addLoudnessTags (tags, c.container, c.lufs, c.truePeakDb);
        EXPECT_EQ (valuesOf (tags, c.name), std::vector<std::string> { c.value }) << c.lufs << " " << c.name;
    }

    CarriedTags opus;
    addLoudnessTags (opus, TagContainer::opus, -16.0, -1.0);
    EXPECT_TRUE (valuesOf (opus, "REPLAYGAIN_TRACK_GAIN").empty()); // Opus players read R128 tags alone

    // Without a measured loudness no tag is added, not even the peak, although a peak is given.
    CarriedTags unmeasured;
    addLoudnessTags (unmeasured, TagContainer::mp3, std::nullopt, -1.0);
    EXPECT_TRUE (unmeasured.empty());
}
} // namespace
} // namespace tidewell::render
