/*
 * Takes one run from its options to a committed output file: the files are opened and checked, the
 * plug-in is loaded with its settings, and the audio is streamed through it while observers watch
 * the blocks. When finishing is asked for, the leveled audio goes to a temporary float file that a
 * second stage reads back to set gain and true peak; otherwise it goes straight to the output's
 * temporary file. Either way the tags are written to the temporary file before it is committed.
 * The same path without an input serves to list parameters or save a state, and problems found
 * here are thrown as RenderFailure.
 */
#include "tidewell-render/commands/RenderCommand.h"

#include "finishing/LimitingForecast.h"
#include "finishing/LoudnessGating.h"
#include "foundation/RenderFailure.h"
#include "hosting/HostedParameters.h"
#include "hosting/HostedPlugin.h"
#include "hosting/RenderTransport.h"
#include "hosting/StateFile.h"
#include "tidewell-render/Presets.h"
#include "tidewell-render/commands/FinishingPass.h"
#include "tidewell-render/commands/RenderLoop.h"
#include "tidewell-render/commands/WorkerMessages.h"
#include "tidewell-render/files/AtomicOutputFile.h"
#include "tidewell-render/files/FileExtension.h"
#include "tidewell-render/files/LoudnessTags.h"
#include "tidewell-render/files/OutputFormats.h"
#include "tidewell-render/files/SoundFileReader.h"
#include "tidewell-render/files/SoundFileWriter.h"
#include "tidewell-render/files/WholeFileOutput.h"
#include "tidewell-render/presentation/FileReport.h"
#include "tidewell-render/presentation/LevelPlot.h"
#include "tidewell-render/presentation/ProgressBar.h"
#include "tidewell-render/presentation/Summary.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <unistd.h>

namespace tidewell::render
{
namespace
{
// The plug-in needs a sample rate even when no input is opened to supply one, as when parameters
// are listed or a state is saved.
constexpr double listingSampleRate = 48000.0;

// Lossy encoders raise true peaks by 0.7 to 2.5 dB on leveled speech and music (MP3, Opus,
// Vorbis and AAC at 64 to 192 kb/s); starting the limiter 1 dB down saves most files a pass.
constexpr double encoderHeadroomDb = 1.0;

// A relative path is taken from the working directory; getChildFile returns an absolute one
// unchanged, so both kinds can be given.
juce::File bundleFor (const Options& options)
{
    if (options.bundlePath.empty())
        return HostedPlugin::installedBundle();

    return juce::File::getCurrentWorkingDirectory().getChildFile (options.bundlePath);
}

// Two tests, because either alone misses cases. equivalent() sees through links to the same file
// but needs an existing output; the canonical paths compare names, so that "a.wav" and "./a.wav"
// match. The error_code overloads keep a file system error from throwing a filesystem_error here.
bool isSameFile (const std::string& a, const std::string& b)
{
    namespace fs = std::filesystem;
    std::error_code error;

    if (fs::exists (b, error) && fs::equivalent (a, b, error))
        return true;

    return fs::weakly_canonical (a, error) == fs::weakly_canonical (b, error);
}

// The wanted extension is compared as it stands with the lower-cased one, so it must be given in
// lower case with its dot, like ".png".
void checkExtension (const std::string& path, const char* wanted, const char* option)
{
    if (lowerCaseExtension (path) != wanted)
        throw RenderFailure (ExitCode::badOutput, std::string (option) + " writes a " + wanted + " file, not " + inQuotes (path));
}

// Settles the sample format in order of precedence: a lossy format takes float, then an explicit
// choice wins, then the input's own depth is kept. The last case has one exception: a float input
// going to a format that cannot hold float becomes 24-bit. The result matters beyond the writer,
// since renderAndFinish turns on dither only when it is 16-bit.
OutputDepth depthFor (const Options& options, const SoundFileReader& reader, const std::string& outputPath)
{
    // An encoder takes the float samples as they are: nothing to round, nothing to dither.
    if (const auto* format = outputFormatOf (outputPath); format != nullptr && format->codec)
        return OutputDepth::float32;

    if (options.depth != OutputDepth::sameAsInput)
        return options.depth;

    const auto natural = reader.naturalDepth();
    const auto* format = outputFormatOf (outputPath);
    return format != nullptr && ! format->holdsFloat && natural == OutputDepth::float32 ? OutputDepth::int24 : natural;
}

// Builds the label shared by the summary and the plot title. With a preset P, two --set options
// and a tempo of 92 it reads "preset P + 2 set, 92.0 BPM"; with none of them it is "defaults".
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

// Finishing is null after leveling alone, which leaves the limiter and finished curves empty. All
// curves share one time axis: points are a meter hop apart and the first sits at the centre of the
// first window, not at 0 seconds.
LevelHistory historyOf (const RenderMeasurements& measured, const FinishingResult* finishing)
{
    LevelHistory history;

    if (finishing != nullptr)
    {
        history.limiterReductionDb = finishing->limiterReductionDb;
        history.finishedDb = finishing->finishedLevelsDb;
    }

    history.inputDb = measured.input.windowLevelsDb();
    history.outputDb = measured.output.windowLevelsDb();
    history.secondsPerPoint = LevelMeter::hopSeconds;
    history.firstPointSeconds = measured.input.windowCentreSeconds (0);
    return history;
}

// The image is encoded in memory first, so an encoding failure throws before any of it is written
// to the plot file. The callers draw the plot after committing the audio, so a failure here does
// not cost them the rendered file.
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
    // A negative descriptor means that no batch runner is listening.
    if (options.resultDescriptor < 0)
        return;

    report.file = options.inputPath;
    report.output = options.outputPath;
    report.status = "ok";
    report.nonFiniteSamples = static_cast<double> (measured.nonFiniteInputSamples);
    report.clampedSamples = static_cast<double> (measured.fullScaleOutputSamples);

    // A note set by the caller takes precedence, and the hint is kept to runs without finishing,
    // where leveling is the only thing that could have changed the level.
    if (report.note.empty() && ! options.finishes() && leftTheLevelAsItWas (measured))
        report.note = "level left as it was: try a preset";
    report.durationSeconds = measured.audioSeconds;
    report.seconds = measured.processingSeconds;
    report.loudnessIn = input.integratedLufs;
    report.rangeIn = input.rangeLu;
    report.truePeakIn = input.truePeakDb;
    report.loudnessOut = output.integratedLufs;
    report.rangeOut = output.rangeLu;
    report.truePeakOut = output.truePeakDb;

    const auto message = resultMessage (report);
    [[maybe_unused]] const auto written = ::write (options.resultDescriptor, message.data(), message.size());
}

/** The input's tags, read before the output is opened (an M4A's chapters go in with its
    audio); its chapters within its length. None when the tags are not carried. */
CarriedTags inputTags (const Options& options, const SoundFileReader& reader)
{
    if (options.tags == TagChoice::none || outputFormatOf (options.outputPath) == nullptr)
        return {};

    auto tags = readTags (options.inputPath);
    // Chapter times are in milliseconds, so the length is converted and rounded down to stay
    // inside the audio: 100000 frames at 44100 Hz last 2267.57 ms and give a limit of 2267.
    tags.keepChaptersWithin (static_cast<std::int64_t> (std::floor (static_cast<double> (reader.lengthInFrames()) * 1000.0 / reader.sampleRate())));
    return tags;
}

/** Carries the input's tags into the finished temporary file, with its loudness tags when
    asked; returns the names written, space-separated, for the report. */
std::string carryTags (const Options& options, const AtomicOutputFile& output, CarriedTags tags, const Loudness* delivered)
{
    // Works on the temporary file, so it must run before the output is committed. The tags are
    // taken by value because the loudness tags are added to this copy, leaving the caller's set as
    // it was read.
    const auto* format = outputFormatOf (options.outputPath);

    if (options.tags == TagChoice::none || format == nullptr)
        return {};

    // Loudness tags need the figures of the file as delivered. Leveling alone passes null here, so
    // it carries the input's tags without adding any.
    if (options.tags == TagChoice::carryWithReplayGain && delivered != nullptr)
        addLoudnessTags (tags, format->tags, delivered->integratedLufs, delivered->truePeakDb);

    std::string names;

    for (const auto& name : writeTags (output.temporaryPath(), options.outputPath, format->tags, tags))
        names += (names.empty() ? "" : " ") + name;

    return names;
}

// Returns an empty string for a format without a codec, so the caller can append the result
// unconditionally. The encoding is worked out from the same codec, channel count and bit rate
// options as the run uses, and so names the rate chosen when --bitrate was not given.
std::string deliveredLine (const Options& options, int channels, int passes)
{
    const auto* format = outputFormatOf (options.outputPath);

    if (format == nullptr || ! format->codec)
        return {};

    const auto encoding = SoundFileWriter::encodingFor (*format->codec, channels, options.bitRate);
    auto line = "  delivered      " + std::string (codecName (encoding.codec)) + " " + std::to_string (encoding.bitRateKbps) + " kb/s"
        + (encoding.variableBitRate ? " average (VBR)" : "") + ", measured as it decodes";
    return line + (passes > 1 ? ", encoded " + std::to_string (passes) + " times\n" : "\n");
}

/** Says how a named target was met by a mono file, which is not the figure the name gives. */
std::string monoTargetLine (const Options& options, int channels)
{
    const auto lufs = options.targetLufsFor (channels);

    // The exact comparison is intended: the line is wanted only if the target for this channel
    // count differs from the figure asked for. An equal or absent target gives an empty string.
    if (! lufs || ! options.loudnessLufs || *lufs == *options.loudnessLufs)
        return {};

    char line[200];
    std::snprintf (line, sizeof (line), "  mono           %s's %.1f LUFS as both speakers play it: %.1f LUFS as the one channel\n",
                   options.loudnessName.c_str(), *options.loudnessLufs, *lufs);
    return line;
}

std::string noteUnmeasurable (const std::string& outputPath)
{
    return "tidewell-render: note: the input is too short or too quiet to measure its loudness (it needs " + measurableDescription() + "), so "
        + inQuotes (outputPath) + " was written without a loudness gain\n";
}

std::string plotTitle (const Options& options)
{
    return std::filesystem::path (options.inputPath).filename().string() + " through Tidewell (" + settingsName (options) + ")";
}

/** The leveling pass: the input through the plug-in into `writer`, with the transport the
    options ask for and a progress bar; the observers see each block going in and coming out. */
RenderMeasurements levelInto (SoundFileWriter& writer, const Options& options, SoundFileReader& reader, HostedPlugin& plugin,
                              int outputChannels, const RenderObservers& observers)
{
    RenderTransport transport (options.tempoBpm, options.beatsPerBar, options.beatUnit, reader.sampleRate());
    ProgressBar progress (reader.lengthInFrames(), reader.sampleRate(), ! options.quiet);
    return renderStream (reader, writer, outputChannels, plugin.instance(), transport, options.blockSize, progress, observers);
}

void printRenderSummary (const Options& options, const SoundFileReader& reader, int outputChannels, const RenderMeasurements& measured)
{
    std::cout << renderSummary ({ options.inputPath, options.outputPath, settingsName (options), presetNamesInASentence(), reader.sampleRate(), reader.channels(), outputChannels }, measured);
}

/** The leveled file goes to an unnamed 32-bit float file in the output's folder while its loudness
    is measured; the second pass reads it back through the gain and the limiter into the output. */
void renderAndFinish (const Options& options, SoundFileReader& reader, HostedPlugin& plugin, int outputChannels,
                      AtomicOutputFile& output, AtomicOutputFile* plot, const CarriedTags& tags)
{
    const auto sampleRate = reader.sampleRate();
    // Never committed: this object only supplies a temporary path beside the output for the second
    // pass to read. It must outlive finishLeveledFile, which may go through the file more than
    // once.
    const AtomicOutputFile leveledFile (options.outputPath + ".leveled.wav");
    const auto peaks = LoudnessMeter::Peaks::ownDetector;
    const auto blocks = LoudnessMeter::Blocks::bounded;
    LoudnessMeter inputMeter (reader.channels(), sampleRate, peaks, blocks), leveledMeter (outputChannels, sampleRate, peaks, blocks);
    LimitingForecast forecast (outputChannels, sampleRate);
    // Optional so that it can be filled inside the block below and still be used after the writer
    // there is gone.
    std::optional<RenderMeasurements> measured;

    {
        // The block ends the writer's life before finishLeveledFile opens the same path for
        // reading. The observers end with it too, while the meters and the forecast they fill live
        // on.
        SoundFileWriter leveledWriter (leveledFile.temporaryPath(), leveledFile.targetPath(), OutputDepth::float32,
                                       outputChannels, sampleRate, reader.lengthInFrames(), options.outputPath);
        RenderObservers observers;
        observers.input = [&] (const float* frames, int, int count) { inputMeter.add (frames, count); };
        // The order matters: the forecast takes the per-frame peaks the meter found in its latest
        // add, so the meter must see this block first. Swapped, the forecast would pair these
        // frames with the peaks of the block before.
        observers.output = [&] (const float* frames, int, int count) {
            leveledMeter.add (frames, count);
            forecast.add (frames, leveledMeter.lastFramePeaks(), count);
        };
        measured = levelInto (leveledWriter, options, reader, plugin, outputChannels, observers);
    }

    const auto leveled = leveledMeter.result();
    const auto* format = outputFormatOf (options.outputPath);
    // The loudness may be absent, when only a ceiling applies, but the ceiling is dereferenced and
    // must be there whenever finishing runs. A lossy output gets the encoder headroom, so with a
    // ceiling of -1 dB the limiter starts at -2; other formats start at the ceiling itself.
    const FinishingTarget target { options.targetLufsFor (outputChannels), *options.ceilingDb(), format != nullptr && format->codec ? encoderHeadroomDb : 0.0 };

    const auto depth = depthFor (options, reader, options.outputPath);
    const auto frames = reader.lengthInFrames();
    // Each pass gets a new writer on the same temporary path, since a corrected gain means writing
    // the whole file again. The lambda holds references to locals and parameters, and the writer
    // is given the address of the tags, so it must not be kept beyond this function.
    const WriterFactory openWriter = [&] {
        return std::make_unique<SoundFileWriter> (output.temporaryPath(), options.outputPath, depth, outputChannels, sampleRate, frames, std::string(), options.bitRate, &tags);
    };

    const auto started = std::chrono::steady_clock::now();
    ProgressBar progress (frames, sampleRate, ! options.quiet, RunStage::finishing);
    // Dither is asked for at 16 bits only; other depths pass 0, which means none.
    const auto finishing = finishLeveledFile (leveledFile.temporaryPath(), leveled, target, &forecast, openWriter, depth == OutputDepth::int16 ? 16 : 0, &progress);
    progress.finish();
    // The time reported covers both stages, so the finishing time, with all its passes, is added
    // to what the leveling pass measured.
    measured->processingSeconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();
    // The loudness tags come from the finished figures, not the leveled ones, because they must
    // describe the file the listener gets. From the commit on, the output is in place under its
    // own name.
    const auto tagsWritten = carryTags (options, output, tags, &finishing.finished);
    output.commit();

    // Said once the file is there, never before a failure; -q keeps it, as the target asked
    // for was not met.
    if (options.loudnessLufs && ! leveled.integratedLufs)
        std::cerr << noteUnmeasurable (options.outputPath);

    if (plot != nullptr)
        writePlot (*plot, *measured, &finishing, plotTitle (options));

    if (! options.quiet)
    {
        printRenderSummary (options, reader, outputChannels, *measured);
        std::cout << finishingSummary (inputMeter.result(), leveled, target, finishing) << deliveredLine (options, outputChannels, finishing.passes)
                  << monoTargetLine (options, outputChannels);
    }

    FileReport report;
    report.gainDb = finishing.gainDb;
    report.limiterLargestDb = finishing.limiter.largestReductionDb;
    // A share of frames in percent: 480 of 48000 reduced by more than 1 dB give 1.0. The test
    // keeps an empty file from dividing by zero.
    report.limiterOverOneDbPercent = finishing.limiter.frames > 0 ? 100.0 * static_cast<double> (finishing.limiter.framesReducedOverOneDb) / static_cast<double> (finishing.limiter.frames) : 0.0;
    report.tags = tagsWritten;
    report.passes = finishing.passes;

    // The gain a player would apply to reach the reference: a file 2 LU louder than it gets -2 dB.
    // It stays unset when the finished loudness could not be measured.
    if (finishing.finished.integratedLufs)
        report.replayGainDb = replayGainReferenceLufs - *finishing.finished.integratedLufs;

    // The same condition as the note on standard error, repeated here so that a batch's table
    // shows it on the file's row.
    if (options.loudnessLufs && ! leveled.integratedLufs)
        report.note = "too short or quiet to measure: no loudness gain";

    sendReport (options, report, *measured, inputMeter.result(), finishing.finished);
}

/** Leveling alone: the samples written are exactly the plug-in's. */
void render (const Options& options, SoundFileReader& reader, HostedPlugin& plugin, int outputChannels,
             AtomicOutputFile& output, AtomicOutputFile* plot, const CarriedTags& tags)
{
    SoundFileWriter writer (output.temporaryPath(), options.outputPath, depthFor (options, reader, options.outputPath),
                            outputChannels, reader.sampleRate(), reader.lengthInFrames(), {}, options.bitRate, &tags);

    // Only a batch's report needs the loudness of a file that is not finished.
    std::optional<LoudnessMeter> inputMeter, outputMeter;
    // The observers stay empty unless a batch wants the figures, so a single render does no
    // loudness metering. The meters are declared outside the if because the lambdas refer to them
    // throughout the pass.
    RenderObservers observers;

    if (options.resultDescriptor >= 0)
    {
        inputMeter.emplace (reader.channels(), reader.sampleRate(), LoudnessMeter::Peaks::ownDetector, LoudnessMeter::Blocks::bounded);
        outputMeter.emplace (outputChannels, reader.sampleRate(), LoudnessMeter::Peaks::ownDetector, LoudnessMeter::Blocks::bounded);
        observers.input = [&] (const float* frames, int, int count) { inputMeter->add (frames, count); };
        observers.output = [&] (const float* frames, int, int count) { outputMeter->add (frames, count); };
    }

    const auto measured = levelInto (writer, options, reader, plugin, outputChannels, observers);
    FileReport report;
    // Null stands for no delivered loudness, so no loudness tags are added here.
    report.tags = carryTags (options, output, tags, nullptr);
    output.commit();

    if (options.resultDescriptor >= 0)
        sendReport (options, report, measured, inputMeter->result(), outputMeter->result());

    if (plot != nullptr)
        writePlot (*plot, measured, nullptr, plotTitle (options));

    if (! options.quiet)
        printRenderSummary (options, reader, outputChannels, measured);
}

/** What a run reads and writes, opened and checked before the plug-in loads, so that a bad
    path fails at once rather than after a long render. */
struct RunFiles
{
    // The reader and the output are both null when the run renders no audio; the plot and the
    // state file are null unless asked for. Callers tell the cases apart by testing the pointers.
    std::unique_ptr<SoundFileReader> reader;
    std::unique_ptr<AtomicOutputFile> output, plot, stateOut;
};

/** --bitrate and --vbr go with the formats that have them, at a rate the codec takes. */
void checkBitRate (const Options& options)
{
    if (! options.bitRate.kbps && ! options.bitRate.variable)
        return;

    const auto* format = outputFormatOf (options.outputPath);

    if (format == nullptr || ! format->codec)
        throw RenderFailure (ExitCode::usage, "--bitrate and --vbr are for MP3, Opus, Vorbis and M4A files, not " + inQuotes (options.outputPath) + " (see --help)");

    const auto codec = *format->codec;

    if (options.bitRate.variable && codec != LossyCodec::mp3)
        throw RenderFailure (ExitCode::usage, "--vbr is for MP3 files, not " + inQuotes (options.outputPath) + " (see --help)");

    // With --vbr alone there is no rate to check, so the lowest one stands in and passes the range
    // test. Both ends of the range are allowed.
    const auto kbps = options.bitRate.kbps.value_or (lowestBitRateKbps (codec));

    if (kbps < lowestBitRateKbps (codec) || kbps > highestBitRateKbps (codec))
        throw RenderFailure (ExitCode::usage, std::string (codecName (codec)) + " takes --bitrate " + std::to_string (lowestBitRateKbps (codec)) + " to " + std::to_string (highestBitRateKbps (codec)) + ", got " + std::to_string (kbps) + " (see --help)");
}

RunFiles openFiles (const Options& options)
{
    RunFiles files;

    if (options.rendersAudio())
    {
        // The reader comes first because the depth check below needs the input's own depth.
        files.reader = std::make_unique<SoundFileReader> (options.inputPath, SoundFileReader::Use::leveling, std::string(), options.rateHz);

        // Checked before the output file object is made, so a run aimed at its own input stops
        // while the input is still untouched.
        if (isSameFile (options.inputPath, options.outputPath))
            throw RenderFailure (ExitCode::badOutput, "output would overwrite the input: " + inQuotes (options.outputPath));

        SoundFileWriter::formatFor (options.outputPath, depthFor (options, *files.reader, options.outputPath));
        checkBitRate (options);
        files.output = std::make_unique<AtomicOutputFile> (options.outputPath);

        if (! options.plotPath.empty())
        {
            checkExtension (options.plotPath, ".png", "--plot");
            files.plot = std::make_unique<AtomicOutputFile> (options.plotPath);
        }
    }
    else if (! options.plotPath.empty())
    {
        throw RenderFailure (ExitCode::usage, "--plot needs an input and an output file (see --help)");
    }

    // Saving a state does not depend on audio, so this stands outside the branches above.
    if (! options.stateOutPath.empty())
        files.stateOut = std::make_unique<AtomicOutputFile> (options.stateOutPath);

    return files;
}

/** A fresh instance with the starting state, the preset and every --set applied; the preset
    and the state file are read (and a bad one refused) before the plug-in loads. */
std::unique_ptr<HostedPlugin> loadWithSettings (const Options& options, double sampleRate, std::optional<HostedParameters>& parameters)
{
    // Later sources override earlier ones: the state is loaded first, the preset is applied over
    // it, and the --set options come last in the order given. A --set therefore wins over the
    // preset for the same parameter.
    const auto preset = ! options.presetName.empty() ? std::optional<PresetText> (presetNamed (options.presetName)) : std::nullopt;
    const auto startingState = ! options.stateInPath.empty() ? readStateFile (options.stateInPath) : juce::MemoryBlock();

    auto plugin = std::make_unique<HostedPlugin> (bundleFor (options), sampleRate, options.blockSize);
    // Built from the state of the fresh instance, before any starting state is loaded. It goes
    // into the caller's optional because the caller lists the parameters after this function
    // returns.
    parameters.emplace (plugin->instance(), plugin->saveState());

    // Without named parameters neither a preset nor a --set could be applied, so the bundle is
    // refused here rather than at the first setting.
    if (parameters->entries().empty())
        throw RenderFailure (ExitCode::bundleNotLoaded, "the bundle's plug-in names no parameters: " + inQuotes (bundleFor (options).getFullPathName().toStdString()));

    if (! startingState.isEmpty())
        plugin->loadState (startingState);

    // A fresh instance holds the defaults; the preset sets what differs from them.
    if (preset)
        preset->applyEach (options.presetName, [&] (const std::string& setting) { parameters->apply (setting); });

    for (const auto& setting : options.settings)
        parameters->apply (setting);

    return plugin;
}
} // namespace

void runRenderCommand (const Options& options)
{
    // Presets are listed without opening files or loading the plug-in, and the run goes on
    // afterwards if something else was asked for as well.
    if (options.listPresets)
        std::cout << presetListing();

    if (! options.rendersAudio() && ! options.listParameters && options.stateOutPath.empty())
        return; // nothing needs the plug-in

    // Must come before the plug-in loads, both to refuse bad paths early and because the reader's
    // sample rate is what the plug-in is created with.
    const auto files = openFiles (options);
    std::optional<HostedParameters> parameters;
    const auto plugin = loadWithSettings (options, files.reader != nullptr ? files.reader->sampleRate() : listingSampleRate, parameters);

    if (options.listParameters)
        std::cout << parameters->listing();

    // Saved after all settings are applied but before any audio runs, so the file holds the state
    // as configured, not as the render leaves it.
    if (files.stateOut != nullptr)
        writeWholeFile (*files.stateOut, plugin->saveState());

    // No reader means no audio was asked for; the listing and the state file were all there was to
    // do.
    if (files.reader == nullptr)
        return;

    // The output is mono when a downmix is asked for or a mono input is not to be widened, and
    // stereo otherwise. A mono input with monoAsStereo gives 2 channels, but adding the downmix
    // gives 1, as it is tested first.
    const auto outputChannels = options.downmixToMono || (files.reader->channels() == 1 && ! options.monoAsStereo) ? 1 : 2;
    // Both functions must keep the same signature for this choice to compile.
    const auto renderFile = options.finishes() ? renderAndFinish : render;
    // The temporary that inputTags returns lives until this call ends, which the writers rely on,
    // as they are given its address. The output and the reader are non-null here, since openFiles
    // sets them together.
    renderFile (options, *files.reader, *plugin, outputChannels, *files.output, files.plot.get(), inputTags (options, *files.reader));
}
} // namespace tidewell::render
