// tidewell-render with many files: --measure FILE... and FILE... --out-dir DIR.
#include "FinishingMaterial.h"
#include "SoundFiles.h"
#include "ToolFolderTest.h"
#include "ToolProcess.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstring>
#include <thread>

namespace tidewell::test
{
namespace
{
// Runs the render tool as a separate process on several input files at once and judges it by what
// can be seen from outside: the exit code, the two output streams, the report and the files left
// in the folder. A test writes its inputs below the fixture's folder, builds an argument list and
// starts the tool. The helper render takes the options alone, while runProcess and runInTerminal
// need the whole command line, tool path included. Rendered loudness is measured again here with
// measureWithEbur128, so the tool's own figures are not taken on trust. The two exit codes tell an
// unusable input from an output that cannot be written.
constexpr int badInputExit = 3, badOutputExit = 4;

// Tests compare the whole listing from namesIn with an exact string, so an unexpected extra file
// fails them just as a missing one does.
class ManyFiles : public ToolFolderTest
{
protected:
    /** Every name in a folder of the test's, hidden ones included, sorted. */
    std::string namesIn (const std::string& relative) const
    {
        juce::StringArray names;

        // The false keeps the search out of subfolders. A folder that does not exist gives no
        // entries, so it reads as the same empty string as an empty folder; the refusal test
        // relies on that.
        for (const auto& entry : juce::RangedDirectoryIterator (folder.getChildFile (relative), false, "*", juce::File::findFilesAndDirectories))
            names.add (entry.getFile().getFileName());

        // Directory order depends on the file system, so the names are sorted, with case counting,
        // before they are joined into a string that tests can spell out.
        names.sort (false);
        return names.joinIntoString (" ").toStdString();
    }
};

TEST_F (ManyFiles, MeasureGivesEachFilesFiguresAndGoesOnPastABadOne)
{
    const auto materials = finishingMaterials (12.0);
    writeSound (path ("speech.wav"), materials[0].sound);
    // The second material's samples are stored as 24-bit FLAC, so that the measurement runs
    // through two containers and not just WAV.
    writeSound (path ("music.flac"), Sound { 2, 48000, SF_FORMAT_FLAC | SF_FORMAT_PCM_24, materials[1].sound.samples });
    juce::File (path ("text.wav")).replaceWithText ("not audio\n");

    // The unreadable file stands between the two good ones: figures for music.flac show that the
    // tool went on after the failure, and the exit code shows that the failure was still
    // remembered.
    const auto run = runProcess ({ TIDEWELL_RENDER_TOOL, "--measure", "--json", path ("speech.wav"), path ("text.wav"), path ("music.flac") });
    EXPECT_EQ (run.exitCode, badInputExit) << run.standardError;
    EXPECT_NE (run.standardError.find ("cannot read the input as audio"), std::string::npos) << run.standardError;

    for (const auto* name : { "speech.wav", "music.flac" })
    {
        const auto figures = measureWithEbur128 (readSound (path (name)));
        // The text from this file's path to the end of the output, so that a search from its start
        // meets this file's own fields first. If the path is absent, find gives npos and substr
        // throws, which fails the test.
        const auto row = run.standardOutput.substr (run.standardOutput.find (path (name)));
        // Reads the number behind a JSON key. The offset of 4 covers two quotes, a colon and a
        // space: for rangeLu the value starts 7 + 4 = 11 characters after the match. A missing key
        // gives NaN, which fails both EXPECT_NEAR and EXPECT_LE, since comparisons with NaN are
        // false.
        const auto field = [&] (const std::string& key) {
            const auto at = row.find ("\"" + key + "\": ");
            return at == std::string::npos ? std::nan ("") : std::stod (row.substr (at + key.size() + 4));
        };

        EXPECT_NEAR (field ("integratedLufs"), *figures.integratedLufs, 0.01) << name;
        EXPECT_NEAR (field ("rangeLu"), *figures.rangeLu, 0.01) << name;
        EXPECT_NEAR (field ("truePeakDbtp"), figures.truePeakDb, 0.01) << name;
        // The true peak also counts the waveform between the samples, so the highest sample cannot
        // lie above it.
        EXPECT_LE (field ("samplePeakDbfs"), field ("truePeakDbtp")) << name;
    }

    EXPECT_NE (run.standardOutput.find ("\"status\": \"failed\""), std::string::npos) << run.standardOutput;

    // The table form: a heading and one row per file that could be measured.
    const auto table = runProcess ({ TIDEWELL_RENDER_TOOL, "--measure", path ("speech.wav"), path ("music.flac") });
    // With no bad file in the list the exit code is 0. Three line breaks are the heading plus two
    // rows.
    EXPECT_EQ (table.exitCode, 0) << table.standardError;
    EXPECT_EQ (std::count (table.standardOutput.begin(), table.standardOutput.end(), '\n'), 3) << table.standardOutput;
    EXPECT_NE (table.standardOutput.find ("LUFS"), std::string::npos);
}

TEST_F (ManyFiles, EveryGoodFileIsFinishedIntoTheFolderWhateverTheBadOnesDo)
{
    const auto materials = finishingMaterials (8.0);
    ASSERT_TRUE (folder.getChildFile ("in").createDirectory());

    // The argument list below names good0 to good3, so finishingMaterials has to give at least
    // four materials, or a good file would be missing too.
    for (std::size_t i = 0; i < materials.size(); ++i)
        writeSound (path ("in/good" + std::to_string (i) + ".wav"), materials[i].sound);

    // One channel, another rate and another container than WAV, for the mono checks further down.
    // The output is expected under the name mono.wav.
    writeSound (path ("in/mono.aiff"), steppedNoise (1, 44100, 44100 * 4, SF_FORMAT_AIFF | SF_FORMAT_PCM_16));
    // This file exists but cannot be decoded, while missing.wav is never created: two different
    // reasons for failing, both looked for in the output.
    juce::File (path ("in/damaged.wav")).replaceWithText ("RIFF, but nothing else\n");

    std::vector<std::string> arguments { "--preset", "gentle", "--loudness", "podcast", "--jobs", "2", "--report", path ("report.csv"), "--out-dir", path ("out") };

    // Both bad files have good ones before and after them, so a batch that stopped at a failure
    // would leave outputs out. Seven inputs, five of them good.
    for (const auto* name : { "good0.wav", "missing.wav", "good1.wav", "damaged.wav", "good2.wav", "mono.aiff", "good3.wav" })
        arguments.push_back (path (std::string ("in/") + name));

    const auto run = render (arguments);

    // The first failure, in the order given, sets the exit code; the others still ran.
    EXPECT_EQ (run.exitCode, badInputExit) << run.standardError;
    // The exact listing also shows that neither bad input left a partial or empty output behind.
    EXPECT_EQ (namesIn ("out"), "good0.wav good1.wav good2.wav good3.wav mono.wav");

    for (const auto* name : { "good0.wav", "good1.wav", "good2.wav", "good3.wav", "mono.wav" })
    {
        const auto finished = readSound (path (std::string ("out/") + name));
        const auto figures = measureWithEbur128 (finished);
        // The loudness is optional and is dereferenced below, so the test has to stop here when
        // there is none.
        ASSERT_TRUE (figures.integratedLufs.has_value()) << name;
        // The mono file is finished to the podcast target as two speakers play it (-16 LUFS as
        // dual mono), which is -19 LUFS as the one channel it is.
        EXPECT_NEAR (*figures.integratedLufs, std::string (name) == "mono.wav" ? -19.01 : -16.0, 0.2) << name;
        // The loudness target must not be reached at the cost of the peaks: the true peak has to
        // stay at or below -1 dB.
        EXPECT_LE (figures.truePeakDb, -1.0) << name;
    }

    // The target is worked out for two speakers, but the file itself must not be widened to two
    // channels.
    EXPECT_EQ (readSound (path ("out/mono.wav")).channels, 1);

    // The table and the report name every file, and say why the bad ones failed.
    for (const auto* reason : { "input file not found", "cannot read the input as audio" })
        EXPECT_NE (run.standardOutput.find (reason), std::string::npos) << run.standardOutput;

    juce::StringArray reportLines;
    reportLines.addLines (juce::File (path ("report.csv")).loadFileAsString());
    // Blank lines are dropped so that the count below means rows: one heading and seven inputs
    // make 8.
    reportLines.removeEmptyStrings();
    ASSERT_EQ (reportLines.size(), 8) << reportLines.joinIntoString ("\n");
    EXPECT_TRUE (reportLines[0].startsWith ("file,output,status,error"));

    for (const auto& line : reportLines)
    {
        // The heading names neither bad file, so it counts as not bad and must not hold a failed
        // cell. It has no ok cell either, which is why the last check leaves it out. The commas
        // around the words make them match a whole cell and not part of a path.
        const auto bad = line.contains ("missing.wav") || line.contains ("damaged.wav");
        EXPECT_EQ (line.contains (",failed,"), bad) << line;
        EXPECT_EQ (line.contains (",ok,"), ! bad && ! line.startsWith ("file,")) << line;
    }
}

TEST_F (ManyFiles, ShowEveryRunningFileAndTheWholeBatchOnATerminalAndOneLineAFileElsewhere)
{
    // Long enough, in short blocks, for both stages of each file to be seen on the way.
    const auto sound = steppedNoise (2, 48000, 40LL * 48000, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    const std::vector<std::string> names { "first.wav", "second.wav", "third.wav" };
    // The same arguments serve both runs below. The second run therefore finds the first one's
    // files already in the output folder and must still succeed.
    std::vector<std::string> arguments { TIDEWELL_RENDER_TOOL, "--bundle", TIDEWELL_VST3_BUNDLE, "--block", "64", "--loudness", "podcast", "--jobs", "2", "--out-dir", path ("out") };

    for (const auto& name : names)
    {
        writeSound (path (name), sound);
        arguments.push_back (path (name));
    }

    const auto shown = runInTerminal (arguments);
    ASSERT_EQ (shown.exitCode, 0) << shown.standardError;
    const auto& screen = shown.standardError; // the terminal: both streams

    // Stage names are padded to ten columns before the file name: "leveling" gets two spaces and
    // "finishing" one. A stage name longer than ten characters would make the unsigned subtraction
    // wrap.
    for (const auto& name : names)
        for (const auto* stage : { "leveling", "finishing" })
            EXPECT_NE (screen.find (std::string (stage) + std::string (10 - std::strlen (stage), ' ') + name), std::string::npos) << stage << " " << name << ":\n"
                                                                                                                                  << screen;

    // The overall line counts the files as they end, and is redrawn in place. (The first two
    // are alike and may end together; the third runs alone after them.)
    for (const auto* overall : { "0 of 3 files done", "2 of 3 files done", "3 of 3 files done, 100% overall" })
        EXPECT_NE (screen.find (overall), std::string::npos) << overall << ":\n"
                                                             << screen;

    // The escape sequences move the cursor up a line and erase that line, which is how the display
    // is redrawn in place. The "[1/3]" counter belongs to the piped form and must not appear here.
    EXPECT_NE (screen.find ("\x1b[1A\x1b[2K"), std::string::npos);
    EXPECT_EQ (screen.find ("[1/3]"), std::string::npos);

    // Without a terminal: one line a finished file, and nothing redrawn.
    const auto piped = runProcess (arguments);
    ASSERT_EQ (piped.exitCode, 0) << piped.standardError;
    EXPECT_EQ (std::count (piped.standardError.begin(), piped.standardError.end(), '\n'), 3) << piped.standardError;

    // The counters are checked without file names, because with two jobs the order in which the
    // files end is not fixed.
    for (const auto* done : { "[1/3] ok ", "[2/3] ok ", "[3/3] ok " })
        EXPECT_NE (piped.standardError.find (done), std::string::npos) << piped.standardError;

    EXPECT_EQ (piped.standardError.find ('\x1b'), std::string::npos) << piped.standardError;
}

TEST_F (ManyFiles, RunAsManyFilesAtOnceAsTheCoresItMayRunOnByDefault)
{
    const auto sound = steppedNoise (2, 48000, 20LL * 48000, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    writeSound (path ("first.wav"), sound);
    writeSound (path ("second.wav"), sound);

    // Each redraw of the terminal lists the running files above its "files done" line.
    const auto mostRunningAtOnce = [&] (const std::string& cores) {
        // No --jobs is given, so the tool has to choose the number itself. taskset limits the
        // process to the listed cores, which means the machine must have cores 0 and 1 free to it.
        // Putting the core list into the folder name gives each run its own output folder.
        const auto shown = runInTerminal ({ "/usr/bin/taskset", "-c", cores, TIDEWELL_RENDER_TOOL, "--bundle", TIDEWELL_VST3_BUNDLE, "--block", "64",
                                            "--out-dir", path ("out-" + cores), path ("first.wav"), path ("second.wav") });
        EXPECT_EQ (shown.exitCode, 0) << shown.standardError;
        int most = 0;
        std::size_t start = 0;

        // Cuts the screen text into pieces that end at "files done" and counts which of the two
        // names occur in each. Text after the last "files done", such as a closing summary, is not
        // looked at, so names listed there cannot raise the count.
        for (auto end = shown.standardError.find ("files done"); end != std::string::npos; end = shown.standardError.find ("files done", start))
        {
            const auto redraw = shown.standardError.substr (start, end - start);
            most = std::max (most, (redraw.find ("first.wav") != std::string::npos ? 1 : 0) + (redraw.find ("second.wav") != std::string::npos ? 1 : 0));
            // One character past the match is enough to keep the next search from finding the same
            // words again.
            start = end + 1;
        }

        return most;
    };

    // One core must run the files one after the other, and two cores must have both on screen in
    // at least one redraw. The 20-second inputs in small blocks give the runs time to overlap.
    EXPECT_EQ (mostRunningAtOnce ("0"), 1);
    EXPECT_EQ (mostRunningAtOnce ("0,1"), 2);
}

TEST_F (ManyFiles, TheReportTakesItsFormFromItsExtension)
{
    writeSound (path ("a.wav"), steppedNoise (2, 48000, 48000 * 3, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    const auto run = render ({ "-q", "--format", "flac", "--report", path ("r.json"), "--out-dir", path ("out"), path ("a.wav") });
    ASSERT_EQ (run.exitCode, 0) << run.standardError;
    EXPECT_EQ (namesIn ("out"), "a.flac");
    // The mask removes the sample format, so the container is compared whatever depth was chosen.
    EXPECT_EQ (readSound (path ("out/a.flac")).format & SF_FORMAT_TYPEMASK, SF_FORMAT_FLAC);

    const auto report = juce::File (path ("r.json")).loadFileAsString();
    // A JSON report is an array, even for a single file. Further down, the minus sign after
    // loudness_in_lufs shows that a negative number was written and not a null or a string.
    EXPECT_TRUE (report.startsWith ("[")) << report;
    EXPECT_TRUE (report.contains ("\"status\": \"ok\"")) << report;
    EXPECT_TRUE (report.contains ("\"loudness_in_lufs\": -")) << report;
}

TEST_F (ManyFiles, InputsThatWouldWriteTheSameFileAreRefusedBeforeAnythingIsWritten)
{
    ASSERT_TRUE (folder.getChildFile ("a").createDirectory() && folder.getChildFile ("b").createDirectory());
    writeSound (path ("a/take.wav"), steppedNoise (2, 48000, 48000, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    writeSound (path ("b/take.flac"), steppedNoise (2, 48000, 48000, SF_FORMAT_FLAC | SF_FORMAT_PCM_16));

    // The first case has two inputs with the same stem in different folders and formats, which
    // --format wav would turn into one out/take.wav; the second gives one input twice. The
    // remaining three are mistakes in the options and end with code 2. The last of them leaves out
    // --out-dir altogether.
    const struct
    {
        std::vector<std::string> arguments;
        int exitCode;
        const char* message;
    } cases[] = {
        { { "--format", "wav", "--out-dir", path ("out"), path ("a/take.wav"), path ("b/take.flac") }, badOutputExit, "would both write" },
        { { "--out-dir", path ("out"), path ("a/take.wav"), path ("a/take.wav") }, badOutputExit, "would both write" },
        { { "--report", path ("r.txt"), "--out-dir", path ("out"), path ("a/take.wav") }, 2, "--report writes .csv or .json" },
        { { "--jobs", "0", "--out-dir", path ("out"), path ("a/take.wav") }, 2, "--jobs must be between 1" },
        { { "--jobs", "2", path ("a/take.wav"), path ("x.wav") }, 2, "go with --out-dir" },
    };

    for (const auto& c : cases)
    {
        const auto run = render (c.arguments);
        EXPECT_EQ (run.exitCode, c.exitCode) << c.message;
        EXPECT_NE (run.standardError.find (c.message), std::string::npos) << run.standardError;
        // A refusal is a single line of text, so a second message or a usage page would fail here.
        EXPECT_EQ (std::count (run.standardError.begin(), run.standardError.end(), '\n'), 1) << run.standardError;
        // The cases share one output folder, so a file written by any of them would also fail the
        // cases after it.
        EXPECT_EQ (namesIn ("out"), "") << c.message;
    }
}

TEST_F (ManyFiles, AnswersMatchWhatHappenedQuietOrNot)
{
    // The README's own example on a first run: the output folder does not exist yet and the
    // report goes into it; a missing take fails, and its row names no output.
    ASSERT_TRUE (folder.getChildFile ("takes").createDirectory());
    writeSound (path ("takes/one.wav"), steppedNoise (2, 48000, 48000 * 3, SF_FORMAT_WAV | SF_FORMAT_PCM_16));

    for (const auto quiet : { false, true })
    {
        SCOPED_TRACE (quiet ? "-q" : "not quiet");
        // Without this the second pass would find the folder made by the first, and would no
        // longer test that the tool creates it.
        folder.getChildFile ("final").deleteRecursively();
        std::vector<std::string> arguments { "--preset", "speech", "--loudness", "podcast", "--out-dir", path ("final/"), "--report", path ("final/report.csv") };

        if (quiet)
            arguments.push_back ("-q");

        arguments.insert (arguments.end(), { path ("takes/one.wav"), path ("takes/missing.wav") });
        const auto run = render (arguments);

        EXPECT_EQ (run.exitCode, badInputExit) << run.standardError;
        EXPECT_EQ (namesIn ("final"), "one.wav report.csv");
        // When not quiet, the first "ok " must be the one in the "] ok " progress line, whose "o"
        // comes two characters after the bracket. If both searches found nothing, npos + 2 would
        // wrap to 1 and differ from npos, so a missing line still fails.
        EXPECT_EQ (run.standardError.find ("ok "), quiet ? std::string::npos : run.standardError.find ("] ok ") + 2) << run.standardError;
        // Quiet silences the progress and the summary, but a failure is reported in both passes.
        EXPECT_NE (run.standardError.find ("failed " + path ("takes/missing.wav") + ": input file not found\n"), std::string::npos) << run.standardError;
        EXPECT_EQ (run.standardOutput.empty(), quiet) << run.standardOutput;

        const auto report = juce::File (path ("final/report.csv")).loadFileAsString().toStdString();
        // The two commas in a row are the empty output cell: a file that failed must not name an
        // output that does not exist.
        EXPECT_NE (report.find (path ("takes/missing.wav") + ",,failed,"), std::string::npos) << report;
        EXPECT_NE (report.find (path ("takes/one.wav") + "," + path ("final") + "/one.wav,ok,"), std::string::npos) << report;
    }
}
} // namespace
} // namespace tidewell::test
