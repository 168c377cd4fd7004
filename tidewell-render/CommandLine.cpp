/*
 * Turns the argument strings into an Options value and builds the --help text. parseCommandLine
 * works in stages: readArguments looks each option up in two tables and stores its value,
 * checkCombinations judges the options against each other, and withFiles decides which names are
 * inputs and which the output. The later stages depend on the whole command line having been read,
 * so what needs more than one option to settle is parked in a Reading until then. Mistakes on the
 * command line leave through usageError as a RenderFailure. optionNames reads the same two tables,
 * while much of the help text is written by hand and has to be kept in step with them.
 */
#include "tidewell-render/CommandLine.h"

#include "finishing/LoudnessGating.h"
#include "finishing/LoudnessTargets.h"
#include "foundation/ListText.h"
#include "foundation/RenderFailure.h"
#include "tidewell-render/files/OutputFormats.h"
#include "tidewell-render/files/Resampler.h"

#include <cctype>
#include <charconv>
#include <functional>
#include <map>
#include <sstream>

namespace tidewell::render
{
namespace
{
// Both ends of each range are allowed. The help text repeats the block sizes as literal text, so a
// change here needs one there too.
constexpr int minBlockSize = 16, maxBlockSize = 8192;
constexpr double minTempoBpm = 20.0, maxTempoBpm = 400.0;
// Serves for both halves of a time signature, the beats and the unit.
constexpr int maxBeatsPerBar = 32;

// Several functions here end in a call to this instead of a return statement, which is sound only
// because it always throws. It must not be changed to return.
[[noreturn]] void usageError (const std::string& message)
{
    // The hint is appended to every message, so a message should not end with its own full stop.
    throw RenderFailure (ExitCode::usage, message + " (see --help)");
}

// A stream prints a double such as 20.0 as "20", where std::to_string would put "20.000000" into
// the range messages.
template <typename Number>
std::string numberText (Number value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}

// Number is deduced from the text limits' own type, so low and high must have the same type, and
// that type also decides what is accepted: with int limits "48000.5" is refused, with double
// limits it parses.
template <typename Number>
Number parseNumber (const std::string& option, const std::string& text, Number low, Number high)
{
    Number value {};
    const auto* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars (text.data(), end, value);

    // from_chars stops at the first character it cannot use, so comparing stop with end is what
    // refuses "12x", where 12 was read and "x" is left over. A number too large for the type sets
    // error and is reported here as well, before the range is looked at.
    if (text.empty() || error != std::errc() || stop != end)
        usageError (option + " needs a number, got " + inQuotes (text));

    if (value < low || value > high)
        usageError (option + " must be between " + numberText (low) + " and " + numberText (high) + ", got " + inQuotes (text));

    return value;
}

OutputDepth parseDepth (const std::string& text)
{
    if (const auto depth = depthNamed (text))
        return *depth;

    usageError ("--depth takes " + spokenList (depthNames(), " or ") + ", got " + inQuotes (text));
}

/** A named target sets the loudness and, unless --true-peak says otherwise, the ceiling. */
void parseLoudness (const std::string& text, Options& options, std::optional<double>& namedCeiling)
{
    // Names are tried before numbers. The name is kept beside the figure because targetLufsFor
    // treats a named target differently from a plain number. The ceiling goes into namedCeiling
    // and not into the options, since a --true-peak may still follow.
    if (const auto* named = findNamedTarget (text))
    {
        options.loudnessLufs = named->loudnessLufs;
        options.loudnessName = named->name;
        namedCeiling = named->truePeakDb;
        return;
    }

    // Text that cannot begin a number is taken for a mistyped name and answered with the list of
    // names; anything else goes on to parseNumber and gets its messages. The cast is needed
    // because isdigit is undefined for negative char values, which bytes of non-ASCII text can be.
    if (text.empty() || ! (std::isdigit (static_cast<unsigned char> (text[0])) || text[0] == '-' || text[0] == '+' || text[0] == '.'))
    {
        std::string names;

        for (const auto* target = namedTargetsBegin(); target != namedTargetsEnd(); ++target)
            names += std::string (names.empty() ? "" : ", ") + target->name;

        usageError ("--loudness takes LUFS (e.g. -16) or one of " + names + ", got " + inQuotes (text));
    }

    // The last --loudness wins completely: after "--loudness podcast --loudness -16" the name and
    // the ceiling of the first must go too, or the plain number would still be adjusted for mono
    // and limited as the named target.
    options.loudnessLufs = parseNumber ("--loudness", text, lowestTargetLufs, highestTargetLufs);
    options.loudnessName.clear();
    namedCeiling.reset();
}

// The lookup only validates; the name itself is stored, and withFiles reads an empty outputFormat
// as "not given".
std::string parseFormat (const std::string& text)
{
    if (outputFormatNamed (text) == nullptr)
        usageError ("--format takes " + spokenList (outputFormatNames(), " or ") + ", got " + inQuotes (text));

    return text;
}

// A new TagChoice has to be added here as well as in tagChoiceName, or --tags will not accept it.
// The order is the one the error message lists.
constexpr TagChoice tagChoices[] = { TagChoice::carry, TagChoice::carryWithReplayGain, TagChoice::none };

// Compares with the words tagChoiceName returns, so reading and printing a choice share one
// spelling. The names are gathered during the search; when no choice matches, the list is complete
// for the message.
TagChoice parseTags (const std::string& text)
{
    std::vector<std::string> names;

    for (const auto choice : tagChoices)
    {
        if (text == tagChoiceName (choice))
            return choice;

        names.emplace_back (tagChoiceName (choice));
    }

    usageError ("--tags takes " + spokenList (names, " or ") + ", got " + inQuotes (text));
}

// The widest range over the codecs. The output format may be settled by a later argument, so a
// codec's narrower limits cannot be checked while the options are being read.
constexpr int lowestBitRateKbpsAnyCodec = 6, highestBitRateKbpsAnyCodec = 510;

void parseTimeSignature (const std::string& text, Options& options)
{
    const auto slash = text.find ('/');

    if (slash == std::string::npos)
        usageError ("--time-signature takes beats/unit such as 3/4, got " + inQuotes (text));

    // Splits at the first slash: "6/8" gives 6 beats and unit 8. In "3/4/4" the second half is
    // "4/4", which parseNumber refuses for its leftover text.
    options.beatsPerBar = parseNumber ("--time-signature", text.substr (0, slash), 1, maxBeatsPerBar);
    options.beatUnit = parseNumber ("--time-signature", text.substr (slash + 1), 1, maxBeatsPerBar);

    // A power of two has a single bit set, so clearing the lowest one leaves nothing: 8 & 7 is 0,
    // while 6 & 5 is 4 and is refused. Zero would pass this test too, but the lower limit of 1 has
    // already excluded it.
    if ((options.beatUnit & (options.beatUnit - 1)) != 0)
        usageError ("--time-signature needs a power of two below the line, got " + inQuotes (text));
}
// --help's layout: options from the third column, their descriptions from the 26th, lines
// broken before the 81st.
constexpr std::size_t optionColumn = 2, descriptionColumn = 25, helpWidth = 80;

/** An option and its description, as --help lays them out. */
std::string optionLine (const std::string& option, const std::string& description)
{
    // An option too long for its column has its description on the next line.
    if (optionColumn + option.size() + 1 > descriptionColumn)
        return std::string (optionColumn, ' ') + option + "\n" + std::string (descriptionColumn, ' ') + description;

    // The check above keeps this unsigned subtraction from wrapping. An option of 22 characters
    // still fits, with 25 - 2 - 22 = 1 space after it; one of 23 goes on its own line.
    return std::string (optionColumn, ' ') + option + std::string (descriptionColumn - optionColumn - option.size(), ' ') + description;
}

/** A description broken at spaces onto lines that end before helpWidth, each one after the
    first starting at the description column. */
std::string wrappedDescription (const std::string& description)
{
    std::string text, line;
    // Reading word by word collapses any run of spaces or line breaks in the description to a
    // single space.
    std::istringstream words (description);

    for (std::string word; words >> word;)
    {
        // With the description at column 25 and a width of 80, a line holds up to 55 characters,
        // counting the space before the new word. The test for an empty line lets a longer word
        // stand on a line of its own instead of producing a blank line before it.
        if (! line.empty() && descriptionColumn + line.size() + 1 + word.size() > helpWidth)
        {
            text += line + "\n" + std::string (descriptionColumn, ' ');
            line.clear();
        }

        line += (line.empty() ? "" : " ") + word;
    }

    // The last line is still in line when the words run out. No line break follows it; the caller
    // supplies that.
    return text + line;
}

/** What the arguments said so far, besides the options themselves. */
struct Reading
{
    // Kept in the order given, because withFiles tells input from output by position.
    std::vector<std::string> positional;
    // Needed because the options alone cannot show whether a 4/4 was typed or is merely the
    // default.
    bool timeSignatureGiven = false;
    std::optional<double> namedCeiling; // a named target's, unless --true-peak says otherwise
};

using Handler = std::function<void (const std::string&)>;

/** The options that take a value, each with what it does with it. */
std::map<std::string, Handler> valuedOptions (Options& options, Reading& reading)
{
    // The handlers hold references to the caller's options and reading, so both must outlive the
    // map. They run in command-line order: a repeated option overwrites its earlier value, except
    // for the settings, which accumulate. The ranges and parsing are applied inside the handlers,
    // so a bad value throws while the arguments are still being read.
    return {
        { optionName::set, [&] (const std::string& v) { options.settings.push_back (v); } },
        { optionName::bundle, [&] (const std::string& v) { options.bundlePath = v; } },
        { optionName::preset, [&] (const std::string& v) { options.presetName = v; } },
        { optionName::stateIn, [&] (const std::string& v) { options.stateInPath = v; } },
        { "--state-out", [&] (const std::string& v) { options.stateOutPath = v; } },
        { "--plot", [&] (const std::string& v) { options.plotPath = v; } },
        { optionName::bpm, [&] (const std::string& v) { options.tempoBpm = parseNumber (optionName::bpm, v, minTempoBpm, maxTempoBpm); } },
        { optionName::timeSignature, [&] (const std::string& v) { parseTimeSignature (v, options); reading.timeSignatureGiven = true; } },
        { optionName::block, [&] (const std::string& v) { options.blockSize = parseNumber (optionName::block, v, minBlockSize, maxBlockSize); } },
        { optionName::depth, [&] (const std::string& v) { options.depth = parseDepth (v); } },
        { optionName::loudness, [&] (const std::string& v) { parseLoudness (v, options, reading.namedCeiling); } },
        { optionName::truePeak, [&] (const std::string& v) { options.truePeakDb = parseNumber (optionName::truePeak, v, lowestCeilingDb, highestCeilingDb); } },
        { "--out-dir", [&] (const std::string& v) { options.outputFolder = v.empty() ? std::string (".") : v; } },
        { "--format", [&] (const std::string& v) { options.outputFormat = parseFormat (v); } },
        { optionName::bitRate, [&] (const std::string& v) { options.bitRate.kbps = parseNumber (optionName::bitRate, v, lowestBitRateKbpsAnyCodec, highestBitRateKbpsAnyCodec); } },
        { optionName::tags, [&] (const std::string& v) { options.tags = parseTags (v); } },
        { optionName::rate, [&] (const std::string& v) { options.rateHz = parseNumber (optionName::rate, v, lowestOutputRateHz, highestOutputRateHz); } },
        { "--jobs", [&] (const std::string& v) { options.jobs = parseNumber ("--jobs", v, 1, maxJobs); } },
        { "--report", [&] (const std::string& v) { options.reportPath = v; } },
        { optionName::resultDescriptor, [&] (const std::string& v) { options.resultDescriptor = parseNumber (optionName::resultDescriptor, v, 3, 1023); } },
    };
}

/** The options that take none: each sets its flag. */
std::map<std::string, bool*> flagOptions (Options& options)
{
    // The pointers lead into the caller's Options, which must not be moved or destroyed while the
    // map is in use. Aliases such as -h and --help simply point at the same flag, and a flag can
    // only be switched on.
    return {
        { "--list", &options.listParameters },
        { "--list-presets", &options.listPresets },
        { optionName::stereo, &options.monoAsStereo },
        { optionName::variableBitRate, &options.bitRate.variable },
        { optionName::mono, &options.downmixToMono },
        { optionName::quiet, &options.quiet },
        { "--quiet", &options.quiet },
        { "-h", &options.showHelp },
        { "--help", &options.showHelp },
        { "--version", &options.showVersion },
        { "--measure", &options.measureOnly },
        { "--json", &options.json },
    };
}

/** Hands every option its value and gathers the file names, in the order given. */
void readArguments (const std::vector<std::string>& arguments, Options& options, Reading& reading)
{
    const auto valued = valuedOptions (options, reading);
    const auto flags = flagOptions (options);
    auto& positional = reading.positional;

    for (std::size_t i = 0; i < arguments.size(); ++i)
    {
        // A copy, because the "--name=value" form is cut down to its name below.
        auto argument = arguments[i];

        // Everything after "--" is a file name, even if it starts with a dash, such as
        // "-take.wav". When "--" comes last the inserted range is empty.
        if (argument == "--")
        {
            positional.insert (positional.end(), arguments.begin() + static_cast<std::ptrdiff_t> (i) + 1, arguments.end());
            break;
        }

        // An empty argument and a lone "-" count as file names too, not as options.
        if (argument.size() < 2 || argument[0] != '-')
        {
            positional.push_back (argument);
            continue;
        }

        // Flags are looked up before any splitting at "=", so "--json=1" does not match here; it
        // is split below, not found among the valued options and refused as unknown.
        if (auto flag = flags.find (argument); flag != flags.end())
        {
            *flag->second = true;
            continue;
        }

        // "--name value" or "--name=value"
        std::string value;
        bool hasValue = false;

        // Only long options are split, and only at the first equals sign, so "--set=level=0.6"
        // gives the value "level=0.6". Searching backwards from position 0 makes rfind a plain
        // test for the prefix.
        if (const auto equals = argument.find ('='); equals != std::string::npos && argument.rfind ("--", 0) == 0)
        {
            value = argument.substr (equals + 1);
            argument = argument.substr (0, equals);
            hasValue = true;
        }

        const auto handler = valued.find (argument);

        if (handler == valued.end())
            usageError ("unknown option " + inQuotes (argument));

        // "--name=" counts as having a value, an empty one, and so does not swallow the next
        // argument.
        if (! hasValue)
        {
            if (i + 1 >= arguments.size())
                usageError (argument + " needs a value");

            // The next argument is taken whatever it looks like, which is what lets "--loudness
            // -16" work although -16 starts with a dash. Advancing i keeps the loop from reading
            // it again as an option.
            value = arguments[++i];
        }

        handler->second (value);
    }
}

/** Refuses options that do not go together, and settles the ceiling a named target gives. */
void checkCombinations (Options& options, const Reading& reading)
{
    // Judged only after all arguments are in, so --time-signature may stand before --bpm.
    if (reading.timeSignatureGiven && ! options.tempoBpm)
        usageError ("--time-signature needs --bpm as well");

    if (! options.presetName.empty() && ! options.stateInPath.empty())
        usageError ("give either --preset or --state-in, not both");

    if (options.monoAsStereo && options.downmixToMono)
        usageError ("give either --mono or --stereo, not both");

    // A named target's ceiling applies unless --true-peak came too (in either order).
    if (reading.namedCeiling && ! options.truePeakDb)
        options.truePeakDb = reading.namedCeiling;

    if (options.json && ! options.measureOnly)
        usageError ("--json goes with --measure");
}

/** Which file names are inputs and which the output, by what the options ask for. */
Options withFiles (Options options, const std::vector<std::string>& positional)
{
    // Tested before --out-dir, so that giving both is refused below instead of starting a render.
    if (options.measureOnly)
    {
        if (positional.empty())
            usageError ("--measure needs at least one file");

        if (options.finishes() || options.rendersMany())
            usageError ("--measure only measures: it takes no --loudness, --true-peak or --out-dir");

        options.inputPaths = positional;
        return options;
    }

    if (options.rendersMany())
    {
        if (positional.empty())
            usageError ("--out-dir needs at least one input file");

        options.inputPaths = positional;
        return options;
    }

    // From here on a single file is rendered. A jobs value of 0 can only mean that --jobs was not
    // given, as its parser accepts nothing below 1.
    if (! options.outputFormat.empty() || options.jobs != 0 || ! options.reportPath.empty())
        usageError ("--format, --jobs and --report go with --out-dir");

    // Two names are accepted before the listing options are considered, so --list or --state-out
    // may come with an input and an output or with no files at all.
    if (positional.size() == 2)
    {
        options.inputPath = positional[0];
        options.outputPath = positional[1];
        return options;
    }

    const bool needsNoFiles = options.listParameters || options.listPresets || ! options.stateOutPath.empty();

    if (positional.empty() && needsNoFiles)
        return options;

    // Quotes the third name, the first one that has no place; often it comes from a shell pattern
    // that matched several files.
    if (positional.size() > 2)
        usageError ("too many file names: " + inQuotes (positional[2]) + " (level many files with --out-dir DIR)");

    // Reached with no name or exactly one. A single name is refused even beside --list, since
    // needsNoFiles counts only when there are none.
    usageError (positional.empty() ? std::string ("no input and output file given")
                                   : "no output file given after " + inQuotes (positional[0]));
}
} // namespace

// Returns a complete set of options or throws. The order of the steps matters: checkCombinations
// needs all the options, and withFiles consumes them.
Options parseCommandLine (const std::vector<std::string>& arguments)
{
    Options options;
    Reading reading;
    readArguments (arguments, options, reading);

    // Help and version need no files and no consistent options, so the later checks are skipped.
    // An unknown option or a malformed value has already thrown by now, even beside --help.
    if (options.showHelp || options.showVersion)
        return options;

    checkCombinations (options, reading);
    return withFiles (std::move (options), reading.positional);
}

// Builds the tables on a throwaway Options and Reading just to read their keys; no handler is
// called and no flag set. The names come with the valued options first, each group in the map's
// sorted order, aliases included.
std::vector<std::string> optionNames()
{
    Options options;
    Reading reading;
    std::vector<std::string> names;

    for (const auto& [name, handler] : valuedOptions (options, reading))
        names.push_back (name);

    for (const auto& [name, flag] : flagOptions (options))
        names.push_back (name);

    return names;
}

// These words are what --tags accepts, through parseTags, and the help text spells them out again.
// The switch has no default, so a compiler can warn when an enumerator is added without a word.
// The pointers are to string literals and stay valid.
const char* tagChoiceName (TagChoice choice) noexcept
{
    switch (choice)
    {
        case TagChoice::carry: return "keep";
        case TagChoice::carryWithReplayGain: return "replaygain";
        case TagChoice::none: return "none";
    }

    return "keep";
}

// A named target is a stereo figure. One channel played on both speakers sounds louder than it
// measures, so a mono file aims lower: by the help text's figures, podcast at -16 LUFS becomes
// -19. A target typed as a number is used unchanged for any channel count, and without --loudness
// the result is empty.
std::optional<double> Options::targetLufsFor (int channels) const
{
    if (loudnessLufs && ! loudnessName.empty() && channels == 1)
        return *loudnessLufs - dualMonoDb;

    return loudnessLufs;
}

// checkCombinations has already copied a named target's ceiling into truePeakDb when --true-peak
// was absent, so the default is left for a loudness typed as a number. An empty result means that
// neither a ceiling nor a loudness was asked for.
std::optional<double> Options::ceilingDb() const
{
    if (truePeakDb)
        return truePeakDb;

    if (loudnessLufs)
        return defaultCeilingDb;

    return std::nullopt;
}

namespace
{
// The raw strings are printed as they stand, so their columns and line breaks are laid out by hand
// to match optionColumn, descriptionColumn and helpWidth. Format and depth names are spliced in
// from their tables and follow those by themselves, but ranges such as 20 or 8192 typed into the
// text do not.
std::string helpTextBeforeTheExitCodes()
{
    return R"(Usage: tidewell-render [options] INPUT OUTPUT
       tidewell-render [options] INPUT... --out-dir DIR
       tidewell-render --measure [--json] FILE...
       tidewell-render [options] --list | --list-presets | --state-out FILE

Levels an audio file through the Tidewell plug-in (its VST3 or LV2 bundle), loaded
as a DAW loads it. Reads WAV, AIFF, FLAC, Ogg Vorbis/Opus, MP3, M4A/AAC and the sound
of video files at any sample rate; writes )"
        + spokenList (outputFormatTitles(), " or ")
        + R"(,
chosen by OUTPUT's extension, with the input's tags. The output is aligned with the
input sample for sample (the plug-in's look-ahead latency is compensated). A mono file
is leveled on both channels and written back as mono; its loudness is measured as the
one channel it is.

Settings (applied in this order: preset or state file, then every --set):
  --preset NAME          start from a named preset (see --list-presets)
  --state-in FILE        start from a saved plug-in state
  --set ID=VALUE         set a parameter by ID or display name: knobs 0..1,
                         toggles on/off (repeatable), e.g. --set level=0.6
  --state-out FILE       save the plug-in state after the settings are applied

Rendering:
  --bpm TEMPO            give the plug-in a playing transport at this tempo, so its
                         detection windows follow the beat (default: no transport)
  --time-signature N/D   the transport's time signature (default 4/4)
  --block SAMPLES        host block size, 16..8192 (default 512)
)" + optionLine ("--depth " + joinedList (depthNames(), "|"), "output sample format (default: the input's; " + spokenList (outputFormatTitles (true), " and ") + " has no float)")
        + R"(
  --stereo               write a mono input as two channels
  --mono                 write a stereo input as one channel, the mean of the two
                         (what is measured and finished is that one channel)
  --rate HZ              level, finish and write at this sample rate, 8000..384000
                         (libsoxr, very-high quality)
  --bitrate KBPS         MP3, Opus, Vorbis and M4A bit rate (default 128 stereo,
                         64 mono; Opus 96 and 48)
  --vbr                  MP3 at LAME's variable-rate quality that averages KBPS
  --tags keep|replaygain|none
                         carry the input's tags (title, artist, album, track, date,
                         genre, comment, cover art; default keep), also write the
                         finished file's ReplayGain 2.0 track gain and peak against
                         -18 LUFS (R128_TRACK_GAIN for Opus), or write none
  --plot FILE.png        draw input level, output level and applied gain over time
  --bundle PATH          the Tidewell.vst3 or Tidewell.lv2 bundle to load
                         (default ~/.vst3/Tidewell.vst3)

Finishing (after leveling; without these the leveled file is written as it is):
  --loudness LUFS|NAME   bring the file's integrated loudness (ITU-R BS.1770,
                         EBU R 128 gating) to LUFS, -70..-5, or to a named target:
)" + namedTargetListing()
        + R"(                         A named target applies to a mono file as it is heard,
                         played on both speakers: 3 dB under the stereo figure
                         measured as one channel (podcast: -19 LUFS); a number is
                         the figure as measured, mono or stereo.
  --true-peak DBTP       keep the true peak (4x oversampled) at or below DBTP,
                         -30..0 (default -1 with --loudness, or the named
                         target's); alone, a ceiling with no loudness change
                         The file is leveled into an unnamed 32-bit float file in
                         the output's folder and measured, then a gain and a true-peak
                         limiter bring it to the target; 16-bit output is dithered
                         (TPDF). A lossy file is decoded after encoding and
                         measured again; if its true peak passes the ceiling or
                         its loudness is more than 0.1 LU off, it is encoded
                         again with the ceiling lowered or the gain corrected.
                         A file too short or too quiet to measure (under
                         )"
        + measurableDescription()
        + R"() is written without a loudness gain,
                         with a note on standard error.

Many files:
  --out-dir DIR          level every INPUT into DIR under its own name
)" + optionLine ("--format " + joinedList (outputFormatNames(), "|"), wrappedDescription ("the output format (default: the input's if it is " + spokenList (outputFormatTitles(), " or ") + ", else " + outputFormats().front().title + ")"))
        + R"(
  --jobs N               files leveled at once, each by its own plug-in instance
                         (default: the number of cores it may run on)
  --report PATH          write one row per file as .csv or .json
  One bad file never stops the others; the exit code is 0 only if every file
  succeeded, else the first failure's.

Measuring:
  --measure FILE...      print integrated loudness, loudness range, true peak and
                         sample peak of each file; nothing is rendered
  --json                 print the measurements as JSON

Information:
  --list                 list the parameters with their IDs, ranges and defaults
  --list-presets         list the presets
  -q, --quiet            print nothing but errors
  -h, --help             show this help
  --version              show the version

A summary (levels, level spread before and after, applied gain range, speed) is
printed on standard output; a progress bar appears on standard error when it is a
terminal and the file is longer than a few seconds. The output file appears only
when the render succeeded.

Exit codes:
)";
}
} // namespace

// Adds the exit codes from their table, so a new code appears in the help without an edit here.
std::string helpText()
{
    std::string exitCodes;

    for (const auto& [code, meaning] : exitCodeMeanings)
    {
        // Pads each number to five characters, so the meanings line up: "2" gets four spaces and
        // "12" gets three. The subtraction is unsigned, so a number must not be longer than five
        // characters.
        const auto number = std::to_string (static_cast<int> (code));
        exitCodes += "  " + number + std::string (5 - number.size(), ' ') + meaning + "\n";
    }

    return helpTextBeforeTheExitCodes() + exitCodes;
}
} // namespace tidewell::render
