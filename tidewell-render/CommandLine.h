#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tidewell::render
{
/** The sample format of the written file. */
enum class OutputDepth
{
    sameAsInput,
    int16,
    int24,
    float32,
};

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
    bool monoAsStereo = false;
    bool quiet = false;
    bool listParameters = false, listPresets = false, showHelp = false, showVersion = false;

    bool rendersAudio() const { return ! inputPath.empty(); }
};

/** Reads the arguments after the program name; throws RenderFailure (usage) on malformed ones. */
Options parseCommandLine (const std::vector<std::string>& arguments);

/** The --help text, exit codes included. */
std::string helpText();
} // namespace tidewell::render
