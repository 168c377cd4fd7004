#include "CommandLine.h"

#include "RenderFailure.h"

#include <charconv>
#include <functional>
#include <map>
#include <sstream>

namespace tidewell::render
{
namespace
{
constexpr int minBlockSize = 16, maxBlockSize = 8192;
constexpr double minTempoBpm = 20.0, maxTempoBpm = 400.0;
constexpr int maxBeatsPerBar = 32;

[[noreturn]] void usageError (const std::string& message)
{
    throw RenderFailure (ExitCode::usage, message + " (see --help)");
}

template <typename Number>
std::string numberText (Number value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}

template <typename Number>
Number parseNumber (const std::string& option, const std::string& text, Number low, Number high)
{
    Number value {};
    const auto* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars (text.data(), end, value);

    if (text.empty() || error != std::errc() || stop != end)
        usageError (option + " needs a number, got " + inQuotes (text));

    if (value < low || value > high)
        usageError (option + " must be between " + numberText (low) + " and " + numberText (high) + ", got " + inQuotes (text));

    return value;
}

OutputDepth parseDepth (const std::string& text)
{
    if (text == "16")
        return OutputDepth::int16;
    if (text == "24")
        return OutputDepth::int24;
    if (text == "float" || text == "32f" || text == "32")
        return OutputDepth::float32;

    usageError ("--depth takes 16, 24 or float, got " + inQuotes (text));
}

void parseTimeSignature (const std::string& text, Options& options)
{
    const auto slash = text.find ('/');

    if (slash == std::string::npos)
        usageError ("--time-signature takes beats/unit such as 3/4, got " + inQuotes (text));

    options.beatsPerBar = parseNumber ("--time-signature", text.substr (0, slash), 1, maxBeatsPerBar);
    options.beatUnit = parseNumber ("--time-signature", text.substr (slash + 1), 1, maxBeatsPerBar);

    if ((options.beatUnit & (options.beatUnit - 1)) != 0)
        usageError ("--time-signature needs a power of two below the line, got " + inQuotes (text));
}
} // namespace

Options parseCommandLine (const std::vector<std::string>& arguments)
{
    Options options;
    std::vector<std::string> positional;
    bool timeSignatureGiven = false;

    using Handler = std::function<void (const std::string&)>;
    const std::map<std::string, Handler> valued {
        { "--set", [&] (const std::string& v) { options.settings.push_back (v); } },
        { "--bundle", [&] (const std::string& v) { options.bundlePath = v; } },
        { "--preset", [&] (const std::string& v) { options.presetName = v; } },
        { "--state-in", [&] (const std::string& v) { options.stateInPath = v; } },
        { "--state-out", [&] (const std::string& v) { options.stateOutPath = v; } },
        { "--plot", [&] (const std::string& v) { options.plotPath = v; } },
        { "--bpm", [&] (const std::string& v) { options.tempoBpm = parseNumber ("--bpm", v, minTempoBpm, maxTempoBpm); } },
        { "--time-signature", [&] (const std::string& v) { parseTimeSignature (v, options); timeSignatureGiven = true; } },
        { "--block", [&] (const std::string& v) { options.blockSize = parseNumber ("--block", v, minBlockSize, maxBlockSize); } },
        { "--depth", [&] (const std::string& v) { options.depth = parseDepth (v); } },
    };
    const std::map<std::string, bool*> flags {
        { "--list", &options.listParameters },
        { "--list-presets", &options.listPresets },
        { "--stereo", &options.monoAsStereo },
        { "-q", &options.quiet },
        { "--quiet", &options.quiet },
        { "-h", &options.showHelp },
        { "--help", &options.showHelp },
        { "--version", &options.showVersion },
    };

    for (std::size_t i = 0; i < arguments.size(); ++i)
    {
        auto argument = arguments[i];

        if (argument == "--")
        {
            positional.insert (positional.end(), arguments.begin() + static_cast<std::ptrdiff_t> (i) + 1, arguments.end());
            break;
        }

        if (argument.size() < 2 || argument[0] != '-')
        {
            positional.push_back (argument);
            continue;
        }

        if (auto flag = flags.find (argument); flag != flags.end())
        {
            *flag->second = true;
            continue;
        }

        // "--name value" or "--name=value"
        std::string value;
        bool hasValue = false;

        if (const auto equals = argument.find ('='); equals != std::string::npos && argument.rfind ("--", 0) == 0)
        {
            value = argument.substr (equals + 1);
            argument = argument.substr (0, equals);
            hasValue = true;
        }

        const auto handler = valued.find (argument);

        if (handler == valued.end())
            usageError ("unknown option " + inQuotes (argument));

        if (! hasValue)
        {
            if (i + 1 >= arguments.size())
                usageError (argument + " needs a value");

            value = arguments[++i];
        }

        handler->second (value);
    }

    if (options.showHelp || options.showVersion)
        return options;

    if (timeSignatureGiven && ! options.tempoBpm)
        usageError ("--time-signature needs --bpm as well");

    if (! options.presetName.empty() && ! options.stateInPath.empty())
        usageError ("give either --preset or --state-in, not both");

    if (positional.size() == 2)
    {
        options.inputPath = positional[0];
        options.outputPath = positional[1];
        return options;
    }

    const bool needsNoFiles = options.listParameters || options.listPresets || ! options.stateOutPath.empty();

    if (positional.empty() && needsNoFiles)
        return options;

    if (positional.size() > 2)
        usageError ("too many file names: " + inQuotes (positional[2]));

    usageError (positional.empty() ? std::string ("no input and output file given")
                                   : "no output file given after " + inQuotes (positional[0]));
}

std::string helpText()
{
    return R"(Usage: tidewell-render [options] INPUT OUTPUT
       tidewell-render [options] --list | --list-presets | --state-out FILE

Levels an audio file through the Tidewell VST3 plug-in, loaded as a DAW loads it.
Reads WAV, AIFF, FLAC, Ogg Vorbis/Opus and MP3 at any sample rate; writes WAV or
FLAC, chosen by OUTPUT's extension. The output is aligned with the input sample for
sample (the plug-in's look-ahead latency is compensated). A mono file is leveled on
both channels and written back as mono.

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
  --depth 16|24|float    output sample format (default: the input's; FLAC has no float)
  --stereo               write a mono input as two channels
  --plot FILE.png        draw input level, output level and applied gain over time
  --bundle PATH          the Tidewell.vst3 or Tidewell.lv2 bundle to load
                         (default ~/.vst3/Tidewell.vst3)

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
  0    success
  1    unexpected internal error
  2    bad command line
  3    input file missing, unreadable, empty or not audio
  4    output file not writable, same as the input, or an unsupported format
  5    unknown or ambiguous parameter, or a value outside its range
  6    the plug-in bundle did not load
  7    preset or state file missing, unreadable or not a Tidewell state
  8    the render failed while writing
  130  interrupted (Ctrl-C); no output file is left behind
)";
}
} // namespace tidewell::render
