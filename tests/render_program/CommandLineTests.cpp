/*
 * Checks the command-line parser from both sides: what accepted arguments set, and what rejected
 * ones say. Most tests are tables or loops that hand argument lists to parseCommandLine, then look
 * at the returned Options or the RenderFailure it throws. Formats, depths, loudness targets and
 * option names come from the program's own lists, so a new entry in one of them is covered without
 * editing the loops here.
 */
#include "finishing/LoudnessTargets.h"
#include "foundation/RenderFailure.h"
#include "tidewell-render/CommandLine.h"
#include "tidewell-render/files/OutputDepths.h"
#include "tidewell-render/files/OutputFormats.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
using namespace tidewell::render;
using Arguments = std::vector<std::string>;

// The rows also fix how arguments combine. A value may begin with a minus sign, as in "--true-peak
// -2"; "--set" may be repeated and keeps its order; and after "--" an argument such as "-odd name"
// is a path. An explicit "--true-peak -3" wins over the ceiling of the podcast target, even though
// it is given first.
TEST (CommandLine, EachOptionReachesItsSetting)
{
    const struct
    {
        Arguments arguments;
        // A predicate rather than an expected Options value, so a row states just the settings it
        // is about.
        std::function<bool (const Options&)> holds;
    } cases[] = {
        { { "in.wav", "out.wav" }, [] (const Options& o) { return o.inputPath == "in.wav" && o.outputPath == "out.wav" && o.rendersAudio() && ! o.finishes(); } },
        { { "--set", "level=0.7", "--set=mix=0.2", "a", "b" }, [] (const Options& o) { return o.settings == Arguments { "level=0.7", "mix=0.2" }; } },
        { { "--bpm", "92.5", "--time-signature", "3/4", "a", "b" }, [] (const Options& o) { return o.tempoBpm == 92.5 && o.beatsPerBar == 3 && o.beatUnit == 4; } },
        { { "--block=64", "a", "b" }, [] (const Options& o) { return o.blockSize == 64; } },
        { { "--true-peak", "-2", "a", "b" }, [] (const Options& o) { return o.finishes() && ! o.loudnessLufs && o.ceilingDb() == -2.0; } },
        { { "--loudness", "-18", "a", "b" }, [] (const Options& o) { return o.loudnessLufs == -18.0 && o.ceilingDb() == defaultCeilingDb; } },
        { { "--true-peak", "-3", "--loudness", "podcast", "a", "b" }, [] (const Options& o) { return o.ceilingDb() == -3.0; } },
        { { "--out-dir", "done", "--jobs", "3", "--report", "r.csv", "x", "y", "z" }, [] (const Options& o) { return o.rendersMany() && o.outputFolder == "done" && o.jobs == 3 && o.reportPath == "r.csv" && o.inputPaths.size() == 3; } },
        { { "--measure", "--json", "x", "y" }, [] (const Options& o) { return o.measureOnly && o.json && o.inputPaths == Arguments { "x", "y" }; } },
        { { "--stereo", "-q", "--", "-odd name", "b" }, [] (const Options& o) { return o.monoAsStereo && o.quiet && o.inputPath == "-odd name"; } },
        { { "--set", "level=0.5", "--state-out", "s.state" }, [] (const Options& o) { return ! o.rendersAudio() && o.stateOutPath == "s.state"; } },
    };

    // A failing row is identified by its first argument alone, so rows that start alike print the
    // same label.
    for (const auto& c : cases)
        EXPECT_TRUE (c.holds (parseCommandLine (c.arguments))) << c.arguments.front();
}

TEST (CommandLine, EveryNamedTargetSetsItsLoudnessAndCeiling)
{
    // The targets are walked as a pointer range, with the end pointer one past the last entry.
    for (const auto* target = namedTargetsBegin(); target != namedTargetsEnd(); ++target)
    {
        // No "--true-peak" is given, so the ceiling has to come from the target itself.
        const auto options = parseCommandLine ({ "--loudness", target->name, "a", "b" });
        EXPECT_EQ (options.loudnessLufs, target->loudnessLufs) << target->name;
        EXPECT_EQ (options.ceilingDb(), target->truePeakDb) << target->name;
    }
}

TEST (CommandLine, EveryOutputFormatAndDepthIsTakenByItsName)
{
    // "--format" is paired with "--out-dir" and a single input here, since in that mode the output
    // is a folder and has no file name of its own to show a format.
    for (const auto& format : outputFormats())
        EXPECT_EQ (parseCommandLine ({ "--out-dir", "o", "--format", format.name, "a" }).outputFormat, format.name);

    for (const auto& name : depthNames())
    {
        const auto depth = parseCommandLine ({ "--depth", name, "a", "b" }).depth;
        // sameAsInput must stay distinct from the named depths; otherwise a name that was parsed
        // but dropped could go unnoticed.
        EXPECT_NE (depth, OutputDepth::sameAsInput) << name;
        // The round trip from name to depth and back catches two names that map to one depth.
        EXPECT_EQ (depthName (depth), name);
    }

    // The round trip would still hold if two depths had swapped names in both directions, so one
    // pair is pinned by hand.
    EXPECT_EQ (parseCommandLine ({ "--depth", "32f", "a", "b" }).depth, OutputDepth::float32);
}

// Each row should break one rule, so that the message can be traced to it. "3/5" comes with
// "--bpm" because a time signature without a tempo is an error of its own, which the "3/4" row
// covers by expecting "--bpm" in the message.
TEST (CommandLine, AMalformedCommandLineIsAUsageErrorNamingWhatIsWrong)
{
    const struct
    {
        Arguments arguments;
        // Text that must occur somewhere in the message. Rejected values are written with their
        // quotation marks, so "\"8\"" is not satisfied by an 8 inside another number.
        std::string named;
    } cases[] = {
        { { "--bogus", "a", "b" }, "\"--bogus\"" },
        { { "--bpm", "fast", "a", "b" }, "\"fast\"" },
        { { "--bpm", "1000", "a", "b" }, "\"1000\"" },
        { { "--block" }, "--block needs a value" },
        { { "--depth", "8", "a", "b" }, "\"8\"" },
        { { "--format", "doc", "--out-dir", "o", "a" }, "\"doc\"" },
        { { "--loudness", "loud", "a", "b" }, "\"loud\"" },
        { { "--loudness", "-90", "a", "b" }, "\"-90\"" },
        { { "--time-signature", "3/5", "--bpm", "90", "a", "b" }, "\"3/5\"" },
        { { "--time-signature", "3/4", "a", "b" }, "--bpm" },
        { { "--preset", "music", "--state-in", "s", "a", "b" }, "--state-in" },
        { { "--json", "a", "b" }, "--measure" },
        { { "--measure", "--loudness", "-16", "a" }, "--measure" },
        { { "--jobs", "2", "a", "b" }, "--out-dir" },
        { { "a", "b", "c" }, "\"c\"" },
        { { "a" }, "\"a\"" },
        { {}, "no input" },
    };

    for (const auto& c : cases)
    {
        try
        {
            parseCommandLine (c.arguments);
            // Reached when nothing was thrown. The failure is recorded without leaving the test,
            // so the remaining rows still run.
            ADD_FAILURE() << "accepted: " << c.named;
        }
        catch (const RenderFailure& failure)
        {
            // The exit code is checked as well as the wording, because a different kind of
            // RenderFailure could happen to mention the same text.
            EXPECT_EQ (failure.code, ExitCode::usage) << failure.what();
            EXPECT_NE (std::string (failure.what()).find (c.named), std::string::npos) << failure.what();
        }
    }
}

// Collects the names first and searches the help text afterwards. The search is for plain
// substrings, so a short name also passes when it occurs inside a longer word.
TEST (CommandLine, HelpNamesEveryOptionOutputFormatDepthAndNamedTarget)
{
    const auto help = helpText();
    std::vector<std::string> named;

    // The resultDescriptor option is exempt: the help may leave it out without failing here.
    for (const auto& option : optionNames())
        if (option != optionName::resultDescriptor)
            named.push_back (option);

    // Formats need both their name, as typed after "--format", and their title in the help.
    for (const auto& format : outputFormats())
        named.insert (named.end(), { format.name, format.title });

    for (const auto& name : depthNames())
        named.push_back (name);

    for (const auto* target = namedTargetsBegin(); target != namedTargetsEnd(); ++target)
        named.push_back (target->name);

    for (const auto& name : named)
        EXPECT_NE (help.find (name), std::string::npos) << name;

    // Every line but the named targets' table fits a terminal of 80 columns and a bit.
    for (std::size_t start = 0, end; (end = help.find ('\n', start)) != std::string::npos; start = end + 1)
        EXPECT_LE (end - start, 90u) << help.substr (start, end - start);
}
} // namespace
