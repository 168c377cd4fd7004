#pragma once

#include "tidewell-render/files/LossyFormat.h"
#include "tidewell-render/files/OutputDepths.h"

#include <optional>
#include <string>
#include <vector>

namespace tidewell::render
{
/** The names of the options that shape a file's sound and format, as the parser takes them and
    a many-file run passes them on to each file's run (BatchCommand.cpp). */
namespace optionName
{
inline constexpr const char* bundle = "--bundle";
inline constexpr const char* preset = "--preset";
inline constexpr const char* stateIn = "--state-in";
inline constexpr const char* set = "--set";
inline constexpr const char* bpm = "--bpm";
inline constexpr const char* timeSignature = "--time-signature";
inline constexpr const char* block = "--block";
inline constexpr const char* depth = "--depth";
inline constexpr const char* stereo = "--stereo";
inline constexpr const char* mono = "--mono";
inline constexpr const char* rate = "--rate";
inline constexpr const char* bitRate = "--bitrate";
inline constexpr const char* variableBitRate = "--vbr";
inline constexpr const char* tags = "--tags";
inline constexpr const char* loudness = "--loudness";
inline constexpr const char* truePeak = "--true-peak";
inline constexpr const char* quiet = "-q";
inline constexpr const char* resultDescriptor = "--result-fd"; // the batch's own, not in --help
} // namespace optionName

/** The most files --jobs levels at once. */
constexpr int maxJobs = 256;

/** What --tags asks for: the input's tags carried (the default), with the finished file's
    loudness tags added, or none written. */
enum class TagChoice
{
    carry,
    carryWithReplayGain,
    none,
};

/** The word --tags takes for a choice. */
const char* tagChoiceName (TagChoice choice) noexcept;

/** Everything the command line asks for, checked for form but not yet against files or the plug-in. */
struct Options
{
    std::string inputPath, outputPath;
    std::string bundlePath; // empty: the installed bundle
    std::string presetName, stateInPath, stateOutPath, plotPath;
    std::vector<std::string> settings; // "id=value", in the order given
    std::optional<double> tempoBpm;
    int beatsPerBar = 4, beatUnit = 4;
    int blockSize = 512;
    OutputDepth depth = OutputDepth::sameAsInput;
    BitRateChoice bitRate;
    TagChoice tags = TagChoice::carry;
    std::optional<int> rateHz; // --rate: the rate everything runs and is written at
    bool monoAsStereo = false, downmixToMono = false;
    bool quiet = false;
    bool listParameters = false, listPresets = false, showHelp = false, showVersion = false;

    // Finishing: a loudness target and a true-peak ceiling for the written file.
    std::optional<double> loudnessLufs, truePeakDb;
    std::string loudnessName; // the named target --loudness gave, if it gave one

    // Many files: every input into outputFolder under its own name.
    std::vector<std::string> inputPaths; // with --out-dir or --measure
    std::string outputFolder, outputFormat, reportPath; // outputFormat: "" or an OutputFormat's name
    int jobs = 0; // 0: one per core

    int resultDescriptor = -1; // the batch runner's pipe for progress and the result row (hidden option)

    // Measuring only.
    bool measureOnly = false, json = false;

    bool rendersAudio() const { return ! inputPath.empty(); }
    bool rendersMany() const { return ! outputFolder.empty(); }
    bool finishes() const { return loudnessLufs.has_value() || truePeakDb.has_value(); }

    /** The true-peak ceiling the written file keeps, if any. */
    std::optional<double> ceilingDb() const;

    /** The loudness a file of `channels` is finished to: a named target applies to a mono
        file as it is heard, as both speakers of a stereo pair play it (3 dB under the stereo
        figure, measured as one channel); a number is the figure as measured. */
    std::optional<double> targetLufsFor (int channels) const;
};

/** Reads the arguments after the program name; throws RenderFailure (usage) on malformed ones. */
Options parseCommandLine (const std::vector<std::string>& arguments);

/** Every option the parser takes, by name. */
std::vector<std::string> optionNames();

/** The --help text, exit codes included. */
std::string helpText();
} // namespace tidewell::render
