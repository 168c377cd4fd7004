#include "tidewell-render/commands/RenderCommand.h"

#include "finishing/LimitingForecast.h"
#include "foundation/RenderFailure.h"
#include "hosting/HostedParameters.h"
#include "hosting/HostedPlugin.h"
#include "hosting/RenderTransport.h"
#include "hosting/StateFile.h"
#include "tidewell-render/Presets.h"
#include "tidewell-render/commands/FinishingPass.h"
#include "tidewell-render/commands/RenderLoop.h"
#include "tidewell-render/files/AtomicOutputFile.h"
#include "tidewell-render/files/SoundFileReader.h"
#include "tidewell-render/files/SoundFileWriter.h"
#include "tidewell-render/files/WholeFileOutput.h"
#include "tidewell-render/presentation/FileReport.h"
#include "tidewell-render/presentation/LevelPlot.h"
#include "tidewell-render/presentation/ProgressBar.h"
#include "tidewell-render/presentation/Summary.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <optional>
#include <unistd.h>

namespace tidewell::render
{
namespace
{
constexpr double listingSampleRate = 48000.0;

juce::File bundleFor (const Options& options)
{
    if (options.bundlePath.empty())
        return HostedPlugin::installedBundle();

    return juce::File::getCurrentWorkingDirectory().getChildFile (options.bundlePath);
}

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
    auto name = ! options.presetName.empty() ? "preset " + options.presetName
        : ! options.stateInPath.empty()      ? "state " + options.stateInPath
                                             : std::string ("defaults");

    if (! options.settings.empty())
        name += " + " + std::to_string (options.settings.size()) + " set";

    if (options.tempoBpm)
        name += ", " + juce::String (*options.tempoBpm, 1).toStdString() + " BPM";

    return name;
}

LevelHistory historyOf (const RenderMeasurements& measured, const FinishingResult* finishing)
{
    LevelHistory history;

    if (finishing != nullptr)
        history.limiterReductionDb = finishing->limiterReductionDb;

    history.inputDb = measured.input.windowLevelsDb();
    history.outputDb = measured.output.windowLevelsDb();
    history.secondsPerPoint = LevelMeter::hopSeconds;
    history.firstPointSeconds = measured.input.windowCentreSeconds (0);
    return history;
}

void writePlot (AtomicOutputFile& plot, const RenderMeasurements& measured, const FinishingResult* finishing, const std::string& title)
{
    const auto image = drawLevelPlot (historyOf (measured, finishing), title);
    juce::MemoryOutputStream png;
    juce::PNGImageFormat format;

    if (! format.writeImageToStream (image, png))
        throw RenderFailure (ExitCode::renderFailed, "cannot draw the plot " + inQuotes (plot.targetPath()));

    writeWholeFile (plot, png.getMemoryBlock());
}
/** Hands the finished file's row to the batch runner, when there is one. */
void sendReport (const Options& options, FileReport report, const RenderMeasurements& measured, const Loudness& input, const Loudness& output)
{
    if (options.resultDescriptor < 0)
        return;

    const auto finite = [] (double value) { return std::isfinite (value) ? std::optional<double> (value) : std::nullopt; };
    report.file = options.inputPath;
    report.output = options.outputPath;
    report.status = "ok";
    report.durationSeconds = measured.audioSeconds;
    report.seconds = measured.processingSeconds;
    report.loudnessIn = input.integratedLufs;
    report.rangeIn = input.rangeLu;
    report.truePeakIn = finite (input.truePeakDb);
    report.loudnessOut = output.integratedLufs;
    report.rangeOut = output.rangeLu;
    report.truePeakOut = finite (output.truePeakDb);

    const auto line = report.toLine();
    [[maybe_unused]] const auto written = ::write (options.resultDescriptor, line.data(), line.size());
}

std::string noteUnmeasurable (const std::string& inputPath)
{
    return "tidewell-render: note: " + inQuotes (inputPath) + " is too short or too quiet to measure its loudness (it needs 0.4 s above -70 LUFS); written without a loudness gain\n";
}

/** The leveled file goes to a hidden 32-bit float file beside the output while its loudness
    is measured; the second pass reads it back through the gain and the limiter into the output. */
void renderAndFinish (const Options& options, SoundFileReader& reader, HostedPlugin& plugin, int outputChannels,
                      AtomicOutputFile& output, AtomicOutputFile* plot)
{
    const auto sampleRate = reader.sampleRate();
    const AtomicOutputFile leveledFile (options.outputPath + ".leveled.wav");
    const auto peaks = LoudnessMeter::Peaks::ownDetector;
    const auto blocks = LoudnessMeter::Blocks::bounded;
    LoudnessMeter inputMeter (reader.channels(), sampleRate, peaks, blocks), leveledMeter (outputChannels, sampleRate, peaks, blocks);
    LimitingForecast forecast (outputChannels, sampleRate);
    std::optional<RenderMeasurements> measured;

    {
        SoundFileWriter leveledWriter (leveledFile.temporaryPath(), leveledFile.targetPath(), OutputDepth::float32,
                                       outputChannels, sampleRate, reader.lengthInFrames());
        RenderTransport transport (options.tempoBpm, options.beatsPerBar, options.beatUnit, sampleRate);
        ProgressBar progress (reader.lengthInFrames(), sampleRate, ! options.quiet);
        RenderObservers observers;
        observers.input = [&] (const float* frames, int, int count) { inputMeter.add (frames, count); };
        observers.output = [&] (const float* frames, int, int count) {
            leveledMeter.add (frames, count);
            forecast.add (frames, leveledMeter.lastFramePeaks(), count);
        };
        measured = renderStream (reader, leveledWriter, outputChannels, plugin.instance(), transport, options.blockSize, progress, observers);
    }

    const auto leveled = leveledMeter.result();
    const FinishingTarget target { options.loudnessLufs, *options.ceilingDb() };

    if (options.loudnessLufs && ! leveled.integratedLufs)
        std::cerr << noteUnmeasurable (options.inputPath);

    const auto depth = depthFor (options, reader, options.outputPath);
    const auto frames = reader.lengthInFrames();
    const WriterFactory openWriter = [&] {
        return std::make_unique<SoundFileWriter> (output.temporaryPath(), options.outputPath, depth, outputChannels, sampleRate, frames);
    };

    const auto started = std::chrono::steady_clock::now();
    ProgressBar progress (frames, sampleRate, ! options.quiet, "finishing");
    const auto finishing = finishLeveledFile (leveledFile.temporaryPath(), leveled, target, &forecast, openWriter, depth == OutputDepth::int16 ? 16 : 0, &progress);
    progress.finish();
    measured->processingSeconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();
    output.commit();

    if (plot != nullptr)
        writePlot (*plot, *measured, &finishing, std::filesystem::path (options.inputPath).filename().string() + " through Tidewell (" + settingsName (options) + ")");

    if (! options.quiet)
        std::cout << renderSummary ({ options.inputPath, options.outputPath, settingsName (options), sampleRate, reader.channels(), outputChannels }, *measured)
                  << finishingSummary (inputMeter.result(), leveled, target, finishing);

    FileReport report;
    report.gainDb = finishing.gainDb;
    report.limiterLargestDb = finishing.limiter.largestReductionDb;
    report.limiterOverOneDbPercent = finishing.limiter.frames > 0 ? 100.0 * static_cast<double> (finishing.limiter.framesReducedOverOneDb) / static_cast<double> (finishing.limiter.frames) : 0.0;

    if (options.loudnessLufs && ! leveled.integratedLufs)
        report.note = "too short or quiet to measure: no loudness gain";

    sendReport (options, report, *measured, inputMeter.result(), finishing.finished);
}
} // namespace

void runRenderCommand (const Options& options)
{
    if (options.listPresets)
        std::cout << presetListing();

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

    // A preset is read (and a bad one refused) before the plug-in loads.
    const auto preset = ! options.presetName.empty() ? std::optional<PresetText> (presetNamed (options.presetName)) : std::nullopt;
    const auto startingState = ! options.stateInPath.empty() ? readStateFile (options.stateInPath) : juce::MemoryBlock();

    const auto sampleRate = reader != nullptr ? reader->sampleRate() : listingSampleRate;
    HostedPlugin plugin (bundleFor (options), sampleRate, options.blockSize);
    HostedParameters parameters (plugin.instance(), plugin.saveState());

    if (parameters.entries().empty())
        throw RenderFailure (ExitCode::bundleNotLoaded, "the bundle's plug-in names no parameters: " + inQuotes (bundleFor (options).getFullPathName().toStdString()));

    if (! startingState.isEmpty())
        plugin.loadState (startingState);

    // A fresh instance holds the defaults; the preset sets what differs from them.
    if (preset)
        preset->applyEach (options.presetName, [&] (const std::string& setting) { parameters.apply (setting); });

    for (const auto& setting : options.settings)
        parameters.apply (setting);

    if (options.listParameters)
        std::cout << parameters.listing();

    if (stateOut != nullptr)
        writeWholeFile (*stateOut, plugin.saveState());

    if (reader == nullptr)
        return;

    const auto outputChannels = reader->channels() == 1 && ! options.monoAsStereo ? 1 : 2;

    if (options.finishes())
    {
        renderAndFinish (options, *reader, plugin, outputChannels, *output, plot.get());
        return;
    }

    SoundFileWriter writer (output->temporaryPath(), options.outputPath, depthFor (options, *reader, options.outputPath),
                            outputChannels, reader->sampleRate(), reader->lengthInFrames());
    RenderTransport transport (options.tempoBpm, options.beatsPerBar, options.beatUnit, reader->sampleRate());
    ProgressBar progress (reader->lengthInFrames(), reader->sampleRate(), ! options.quiet);

    // Only a batch's report needs the loudness of a file that is not finished.
    std::optional<LoudnessMeter> inputMeter, outputMeter;
    RenderObservers observers;

    if (options.resultDescriptor >= 0)
    {
        inputMeter.emplace (reader->channels(), reader->sampleRate(), LoudnessMeter::Peaks::ownDetector, LoudnessMeter::Blocks::bounded);
        outputMeter.emplace (outputChannels, reader->sampleRate(), LoudnessMeter::Peaks::ownDetector, LoudnessMeter::Blocks::bounded);
        observers.input = [&] (const float* frames, int, int count) { inputMeter->add (frames, count); };
        observers.output = [&] (const float* frames, int, int count) { outputMeter->add (frames, count); };
    }

    const auto measured = renderStream (*reader, writer, outputChannels, plugin.instance(), transport, options.blockSize, progress, observers);
    output->commit();

    if (options.resultDescriptor >= 0)
        sendReport (options, {}, measured, inputMeter->result(), outputMeter->result());

    if (plot != nullptr)
        writePlot (*plot, measured, nullptr, std::filesystem::path (options.inputPath).filename().string() + " through Tidewell (" + settingsName (options) + ")");

    if (! options.quiet)
        std::cout << renderSummary ({ options.inputPath, options.outputPath, settingsName (options), reader->sampleRate(),
                                      reader->channels(), outputChannels },
                                    measured);
}
} // namespace tidewell::render
