/*
 * Carries out one run on at most one input file: listings, saving a state, or rendering audio with
 * an optional plot and summary. Paths are checked and output files set up first, then the plug-in
 * is loaded, given its starting state and individual settings, and only then does audio flow from
 * reader through renderStream to writer. The measurements that renderStream returns feed both the
 * plot and the printed summary. Failures leave as RenderFailure exceptions carrying an exit code.
 */
#include "RenderCommand.h"

#include "AtomicOutputFile.h"
#include "HostedPlugin.h"
#include "LevelPlot.h"
#include "ParameterTable.h"
#include "Presets.h"
#include "ProgressBar.h"
#include "RenderFailure.h"
#include "RenderLoop.h"
#include "RenderTransport.h"
#include "SoundFileReader.h"
#include "SoundFileWriter.h"
#include "StateFile.h"
#include "Summary.h"

#include <filesystem>
#include <iostream>

namespace tidewell::render
{
namespace
{
// The plug-in needs some sample rate to start, and this one serves when there is no input file to
// take it from.
constexpr double listingSampleRate = 48000.0;

juce::File bundleFor (const Options& options)
{
    if (options.bundlePath.empty())
        return HostedPlugin::installedBundle();

    // A relative path is taken from the working directory, while getChildFile returns an absolute
    // path as it is.
    return juce::File::getCurrentWorkingDirectory().getChildFile (options.bundlePath);
}

// When b exists, the file system compares the two files themselves, which also catches symbolic
// and hard links. Otherwise the normalised paths are compared, which works even though b has yet
// to be created.
bool isSameFile (const std::string& a, const std::string& b)
{
    namespace fs = std::filesystem;
    std::error_code error;

    if (fs::exists (b, error) && fs::equivalent (a, b, error))
        return true;

    return fs::weakly_canonical (a, error) == fs::weakly_canonical (b, error);
}

void checkExtension (const std::string& path, const char* wanted, const char* option)
{
    if (SoundFileWriter::lowerCaseExtension (path) != wanted)
        throw RenderFailure (ExitCode::badOutput, std::string (option) + " writes a " + wanted + " file, not " + inQuotes (path));
}

// An explicit --depth is returned unchanged. Otherwise the input's own depth is kept, except that
// FLAC stores integers only, so a float input going to FLAC becomes 24 bit.
OutputDepth depthFor (const Options& options, const SoundFileReader& reader, const std::string& outputPath)
{
    if (options.depth != OutputDepth::sameAsInput)
        return options.depth;

    const auto natural = reader.naturalDepth();
    const bool isFlac = SoundFileWriter::lowerCaseExtension (outputPath) == ".flac";
    return isFlac && natural == OutputDepth::float32 ? OutputDepth::int24 : natural;
}

std::string settingsName (const Options& options)
{
    // A preset with two --set options and a tempo of 120 reads "preset speech + 2 set, 120.0 BPM".
    auto name = ! options.presetName.empty() ? "preset " + options.presetName
        : ! options.stateInPath.empty()      ? "state " + options.stateInPath
                                             : std::string ("defaults");

    if (! options.settings.empty())
        name += " + " + std::to_string (options.settings.size()) + " set";

    if (options.tempoBpm)
        name += ", " + juce::String (*options.tempoBpm, 1).toStdString() + " BPM";

    return name;
}

LevelHistory historyOf (const RenderMeasurements& measured)
{
    LevelHistory history;
    history.inputDb = measured.input.windowLevelsDb();
    history.outputDb = measured.output.windowLevelsDb();
    history.secondsPerPoint = LevelMeter::hopSeconds;
    // Both curves share one time axis, whose first point is the centre of the input's first
    // window, not time zero.
    history.firstPointSeconds = measured.input.windowCentreSeconds (0);
    return history;
}

void writePlot (AtomicOutputFile& plot, const RenderMeasurements& measured, const std::string& title)
{
    const auto image = drawLevelPlot (historyOf (measured), title);
    juce::MemoryOutputStream png;
    juce::PNGImageFormat format;

    // The image is encoded in memory first, so the plot file is handed a complete PNG or nothing.
    if (! format.writeImageToStream (image, png))
        throw RenderFailure (ExitCode::renderFailed, "cannot draw the plot " + inQuotes (plot.targetPath()));

    writeWholeFile (plot, png.getMemoryBlock());
}
} // namespace

void runRenderCommand (const Options& options)
{
    if (options.listPresets)
        std::cout << presetListing();

    // Listing presets alone needs no plug-in, so it works without an installed bundle.
    const bool needsPlugin = options.rendersAudio() || options.listParameters || ! options.stateOutPath.empty();

    if (! needsPlugin)
        return;

    // Everything that can be checked without the plug-in is checked first, so a bad path
    // fails at once rather than after a long render.
    std::unique_ptr<SoundFileReader> reader;
    std::unique_ptr<AtomicOutputFile> output, plot, stateOut;

    if (options.rendersAudio())
    {
        reader = std::make_unique<SoundFileReader> (options.inputPath);

        // This check must come before the output is touched, since the input is still to be read
        // block by block during the render.
        if (isSameFile (options.inputPath, options.outputPath))
            throw RenderFailure (ExitCode::badOutput, "output would overwrite the input: " + inQuotes (options.outputPath));

        SoundFileWriter::formatFor (options.outputPath, depthFor (options, *reader, options.outputPath));
        output = std::make_unique<AtomicOutputFile> (options.outputPath);

        if (! options.plotPath.empty())
        {
            checkExtension (options.plotPath, ".png", "--plot");
            plot = std::make_unique<AtomicOutputFile> (options.plotPath);
        }
    }
    else if (! options.plotPath.empty())
    {
        throw RenderFailure (ExitCode::usage, "--plot needs an input and an output file (see --help)");
    }

    if (! options.stateOutPath.empty())
        stateOut = std::make_unique<AtomicOutputFile> (options.stateOutPath);

    // An empty block means neither a preset nor a state file was given, and the plug-in then keeps
    // the state it started with.
    auto startingState = ! options.presetName.empty() ? presetState (options.presetName)
        : ! options.stateInPath.empty()               ? readStateFile (options.stateInPath)
                                                      : juce::MemoryBlock();

    const auto sampleRate = reader != nullptr ? reader->sampleRate() : listingSampleRate;
    HostedPlugin plugin (bundleFor (options), sampleRate, options.blockSize);
    // The table is given the plug-in's state as it stands before any preset or state file is
    // loaded.
    ParameterTable parameters (plugin.instance(), plugin.saveState());

    if (parameters.entries().empty())
        throw RenderFailure (ExitCode::bundleNotLoaded, "the bundle's plug-in names no parameters: " + inQuotes (bundleFor (options).getFullPathName().toStdString()));

    if (! startingState.isEmpty())
        plugin.loadState (startingState);

    // Settings follow the loaded state so that they change single values on top of it; in the
    // reverse order, loading would overwrite them.
    for (const auto& setting : options.settings)
        parameters.apply (setting);

    if (options.listParameters)
        std::cout << parameters.listing();

    // The state is saved before any audio runs, so it holds the settings as made rather than
    // anything the render changes.
    if (stateOut != nullptr)
        writeWholeFile (*stateOut, plugin.saveState());

    if (reader == nullptr)
        return;

    const auto outputChannels = reader->channels() == 1 && ! options.monoAsStereo ? 1 : 2;
    SoundFileWriter writer (output->temporaryPath(), options.outputPath, depthFor (options, *reader, options.outputPath),
                            outputChannels, reader->sampleRate(), reader->lengthInFrames());
    RenderTransport transport (options.tempoBpm, options.beatsPerBar, options.beatUnit, reader->sampleRate());
    ProgressBar progress (reader->lengthInFrames(), reader->sampleRate(), ! options.quiet);

    const auto measured = renderStream (*reader, writer, outputChannels, plugin.instance(), transport, options.blockSize, progress);
    // renderStream has closed the writer by now, so the temporary file is complete. An exception
    // during the render skips this line, and the plot comes after it so that a drawing failure
    // cannot hold back finished audio.
    output->commit();

    if (plot != nullptr)
        writePlot (*plot, measured, std::filesystem::path (options.inputPath).filename().string() + " through Tidewell (" + settingsName (options) + ")");

    if (! options.quiet)
        std::cout << renderSummary ({ options.inputPath, options.outputPath, settingsName (options), reader->sampleRate(),
                                      reader->channels(), outputChannels },
                                    measured);
}
} // namespace tidewell::render
