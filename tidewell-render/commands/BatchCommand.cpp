#include "tidewell-render/commands/BatchCommand.h"

#include "finishing/LoudnessTargets.h"
#include "foundation/RenderFailure.h"
#include "tidewell-render/InterruptSignals.h"
#include "tidewell-render/commands/WorkerMessages.h"
#include "tidewell-render/files/AtomicOutputFile.h"
#include "tidewell-render/files/FileExtension.h"
#include "tidewell-render/files/OutputFormats.h"
#include "tidewell-render/presentation/FileReport.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <poll.h>
#include <sched.h>
#include <sstream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace tidewell::render
{
namespace
{
namespace fs = std::filesystem;

constexpr int resultDescriptor = 3; // where a file's run writes its progress and result
constexpr int pollMilliseconds = 200;
constexpr const char* ownPrefix = "tidewell-render: ";

// The signal handler forwards an interrupt to every running file's process; they remove
// their own partial files.
std::array<std::atomic<pid_t>, maxJobs> runningProcesses {};
std::atomic<int> interruptedBy { 0 };

extern "C" void forwardInterrupt (int signalNumber)
{
    interruptedBy.store (signalNumber);

    for (auto& process : runningProcesses)
        if (const auto id = process.load(); id > 0)
            ::kill (id, signalNumber);
}

/** The cores this process may run on: fewer than the machine's when it is confined (taskset,
    a container's CPU set), which the machine's count would not show. */
int availableCores()
{
    cpu_set_t allowed;
    CPU_ZERO (&allowed);

    if (::sched_getaffinity (0, sizeof (allowed), &allowed) == 0)
        return std::max (1, CPU_COUNT (&allowed));

    return static_cast<int> (std::max (1u, std::thread::hardware_concurrency()));
}

std::string numberArgument (double value)
{
    std::ostringstream text;
    text.precision (10);
    text << value;
    return text.str();
}

/** The options every file's run gets: everything that shapes the sound and the file. */
std::vector<std::string> forwardedOptions (const Options& options)
{
    std::vector<std::string> forwarded;
    const auto add = [&] (const char* name, const std::string& value) { forwarded.insert (forwarded.end(), { name, value }); };

    if (! options.bundlePath.empty())
        add (optionName::bundle, fs::absolute (options.bundlePath).string());
    if (! options.presetName.empty())
        add (optionName::preset, options.presetName);
    if (! options.stateInPath.empty())
        add (optionName::stateIn, options.stateInPath);
    for (const auto& setting : options.settings)
        add (optionName::set, setting);
    if (options.tempoBpm)
    {
        add (optionName::bpm, numberArgument (*options.tempoBpm));
        add (optionName::timeSignature, std::to_string (options.beatsPerBar) + "/" + std::to_string (options.beatUnit));
    }
    add (optionName::block, std::to_string (options.blockSize));
    if (options.depth != OutputDepth::sameAsInput)
        add (optionName::depth, depthName (options.depth));
    if (options.monoAsStereo)
        forwarded.push_back (optionName::stereo);
    if (options.downmixToMono)
        forwarded.push_back (optionName::mono);
    if (options.rateHz)
        add (optionName::rate, std::to_string (*options.rateHz));
    if (options.bitRate.kbps)
        add (optionName::bitRate, std::to_string (*options.bitRate.kbps));
    if (options.bitRate.variable)
        forwarded.push_back (optionName::variableBitRate);
    if (options.tags != TagChoice::carry)
        add (optionName::tags, tagChoiceName (options.tags));
    if (options.loudnessLufs)
        add (optionName::loudness, options.loudnessName.empty() ? numberArgument (*options.loudnessLufs) : options.loudnessName);
    if (const auto ceiling = options.ceilingDb())
        add (optionName::truePeak, numberArgument (*ceiling));

    forwarded.insert (forwarded.end(), { optionName::quiet, optionName::resultDescriptor, std::to_string (resultDescriptor) });
    return forwarded;
}

std::string outputNameFor (const std::string& input, const std::string& format)
{
    const auto* chosen = ! format.empty() ? outputFormatNamed (format) : outputFormatOf (input);

    if (chosen == nullptr)
        chosen = &outputFormats().front();

    return fs::path (input).stem().string() + "." + chosen->name;
}

/** One file's run: its process, the pipes it talks through and what it said. */
struct FileRun
{
    std::size_t index = 0;
    pid_t process = -1;
    int resultPipe = -1, errorPipe = -1;
    std::string resultText, errorText;
    RunMessages messages;
    std::chrono::steady_clock::time_point started;
};

std::string ownExecutable()
{
    std::error_code error;
    const auto path = fs::read_symlink ("/proc/self/exe", error);
    return error ? std::string ("tidewell-render") : path.string();
}

FileRun start (std::size_t index, const std::string& executable, std::vector<std::string> arguments)
{
    int results[2], errors[2];

    // Close-on-exec: a file's run inherits only the two ends it is given below.
    if (::pipe2 (results, O_CLOEXEC) != 0 || ::pipe2 (errors, O_CLOEXEC) != 0)
        throw RenderFailure (ExitCode::internalError, "cannot start a render (no pipes left)");

    const auto parent = ::getpid();
    const auto child = ::fork();

    if (child < 0)
        throw RenderFailure (ExitCode::internalError, "cannot start a render (no processes left)");

    if (child == 0)
    {
        // A file's run ends with its batch, however the batch ends (kill -9 included), and
        // takes its partial files with it.
        ::prctl (PR_SET_PDEATHSIG, parentGoneSignal);

        if (::getppid() != parent)
            ::_exit (static_cast<int> (ExitCode::interrupted));

        const auto nothing = ::open ("/dev/null", O_WRONLY | O_CLOEXEC);
        ::dup2 (nothing, STDOUT_FILENO);
        ::dup2 (errors[1], STDERR_FILENO);

        // dup2 onto the descriptor itself would keep close-on-exec set.
        if (results[1] == resultDescriptor)
            ::fcntl (resultDescriptor, F_SETFD, 0);
        else
            ::dup2 (results[1], resultDescriptor);

        std::vector<char*> argv;
        argv.push_back (const_cast<char*> (executable.c_str()));

        for (auto& argument : arguments)
            argv.push_back (argument.data());

        argv.push_back (nullptr);
        ::execv (executable.c_str(), argv.data());
        ::_exit (static_cast<int> (ExitCode::internalError));
    }

    ::close (results[1]);
    ::close (errors[1]);

    FileRun run;
    run.index = index;
    run.process = child;
    run.resultPipe = results[0];
    run.errorPipe = errors[0];
    run.started = std::chrono::steady_clock::now();
    return run;
}

/** Reads what is waiting on a pipe; closes it at its end. */
void drain (int& descriptor, std::string& text)
{
    if (descriptor < 0)
        return;

    char chunk[4096];
    const auto got = ::read (descriptor, chunk, sizeof (chunk));

    if (got > 0)
    {
        text.append (chunk, static_cast<std::size_t> (got));
    }
    else if (got == 0 || (errno != EINTR && errno != EAGAIN))
    {
        ::close (descriptor);
        descriptor = -1;
    }
}

FileReport finishedReport (const FileRun& run, int status, const std::string& input, const std::string& output)
{
    FileReport report;

    if (run.messages.result && status == 0)
    {
        report = *run.messages.result;
    }
    else
    {
        // The run's last line on standard error says why, in the program's own words.
        auto error = run.errorText;

        while (! error.empty() && error.back() == '\n')
            error.pop_back();

        error = error.substr (error.rfind ('\n') == std::string::npos ? 0 : error.rfind ('\n') + 1);

        if (error.rfind (ownPrefix, 0) == 0)
            error = error.substr (std::string (ownPrefix).size());

        report.status = "failed";
        report.error = error.empty() ? "the render stopped (exit " + std::to_string (status) + ")" : error;
        report.exitCode = status == 0 ? static_cast<int> (ExitCode::internalError) : status;
    }

    // The row names the input already; an output names only a file that was written.
    if (const auto named = ": " + inQuotes (input); report.error.ends_with (named))
        report.error.resize (report.error.size() - named.size());

    report.file = input;
    report.output = report.status == "ok" ? output : std::string();

    if (! report.seconds)
        report.seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - run.started).count();

    return report;
}

class ProgressDisplay
{
public:
    ProgressDisplay (bool allowed, std::size_t files) : quiet (! allowed), shown (allowed && ::isatty (STDERR_FILENO)), total (files) {}

    void draw (const std::vector<FileRun>& running, const std::vector<std::string>& inputs, std::size_t done)
    {
        if (! shown)
            return;

        std::string text;

        for (int i = 0; i < linesDrawn; ++i)
            text += "\x1b[1A\x1b[2K";

        double overall = static_cast<double> (done);

        for (const auto& run : running)
        {
            char line[512];
            std::snprintf (line, sizeof (line), "  %3d%% %-9s %s\n", static_cast<int> (run.messages.fraction * 100.0), stageName (run.messages.stage),
                           fs::path (inputs[run.index]).filename().string().c_str());
            text += line;
            // Leveling is the first half of a finished file's work, near enough.
            const auto stage = run.messages.stage;
            const auto fraction = run.messages.fraction;
            overall += stage == RunStage::finishing ? 0.5 + 0.5 * fraction : stage == RunStage::leveling ? 0.5 * fraction
                                                                                                         : 0.0;
        }

        char line[128];
        std::snprintf (line, sizeof (line), "%zu of %zu files done, %3d%% overall\n", done, total, static_cast<int> (100.0 * overall / static_cast<double> (total)));
        text += line;
        linesDrawn = static_cast<int> (running.size()) + 1;
        std::fputs (text.c_str(), stderr);
        std::fflush (stderr);
    }

    /** Without a terminal, one line per finished file. */
    /** One line per finished file where no progress is drawn; with -q, failures only. */
    void fileDone (const FileReport& report, std::size_t done)
    {
        if (shown || (quiet && report.status == "ok"))
            return;

        std::fprintf (stderr, "[%zu/%zu] %s %s%s\n", done, total, report.status.c_str(), report.file.c_str(),
                      report.error.empty() ? "" : (": " + report.error).c_str());
    }

private:
    bool quiet, shown;
    std::size_t total;
    int linesDrawn = 0;
};

void writeReport (const std::string& path, const std::vector<FileReport>& rows)
{
    AtomicOutputFile file (path);
    std::ofstream stream (file.temporaryPath(), std::ios::binary | std::ios::trunc);

    if (lowerCaseExtension (path) == ".json")
    {
        stream << "[";

        for (std::size_t i = 0; i < rows.size(); ++i)
            stream << (i == 0 ? "\n  " : ",\n  ") << rows[i].jsonObject();

        stream << "\n]\n";
    }
    else
    {
        stream << FileReport::csvHeader();

        for (const auto& row : rows)
            stream << row.csvRow();
    }

    stream.close();

    if (! stream)
        throw RenderFailure (ExitCode::badOutput, "cannot write the report " + inQuotes (path));

    file.commit();
}
/** Refuses what many files at once cannot do, and checks that the report can be written,
    before any work starts. */
void checkBatchOptions (const Options& options)
{
    if (! options.plotPath.empty() || ! options.stateOutPath.empty())
        throw RenderFailure (ExitCode::usage, "--plot and --state-out take one file, not --out-dir (see --help)");

    if (! options.reportPath.empty())
    {
        const auto extension = lowerCaseExtension (options.reportPath);

        if (extension != ".csv" && extension != ".json")
            throw RenderFailure (ExitCode::usage, "--report writes .csv or .json, not " + inQuotes (options.reportPath) + " (see --help)");
    }
}

/** Each input's output in the folder (made if need be). Two inputs that would write the same
    file are refused before anything is written. */
std::vector<std::string> outputPathsFor (const Options& options)
{
    std::error_code error;
    fs::create_directories (options.outputFolder, error);

    if (! fs::is_directory (options.outputFolder, error))
        throw RenderFailure (ExitCode::badOutput, "cannot make the output folder: " + inQuotes (options.outputFolder));

    std::vector<std::string> outputs;
    std::map<std::string, std::string> firstInputFor;

    for (const auto& input : options.inputPaths)
    {
        const auto output = (fs::path (options.outputFolder) / outputNameFor (input, options.outputFormat)).string();

        if (const auto [entry, added] = firstInputFor.emplace (output, input); ! added)
            throw RenderFailure (ExitCode::badOutput, inQuotes (entry->second) + " and " + inQuotes (input) + " would both write " + inQuotes (output));

        outputs.push_back (output);
    }

    return outputs;
}

/** Waits a little for any run to say something, and reads what each has said. */
void readFromRuns (std::vector<FileRun>& running)
{
    std::vector<pollfd> watched;

    for (const auto& run : running)
        for (const auto descriptor : { run.resultPipe, run.errorPipe })
            if (descriptor >= 0)
                watched.push_back ({ descriptor, POLLIN, 0 });

    ::poll (watched.data(), watched.size(), pollMilliseconds);

    for (auto& run : running)
    {
        for (const auto& entry : watched)
        {
            if (entry.revents == 0)
                continue;

            if (entry.fd == run.resultPipe)
                drain (run.resultPipe, run.resultText);
            else if (entry.fd == run.errorPipe)
                drain (run.errorPipe, run.errorText);
        }

        run.messages.read (run.resultText, run.resultPipe < 0);
    }
}

/** Files the report of each run that has ended and takes it out of `running`. */
void collectEndedRuns (std::vector<FileRun>& running, const Options& options, const std::vector<std::string>& outputs,
                       std::vector<FileReport>& reports, ProgressDisplay& display, std::size_t& done)
{
    // A run is over when both its pipes have closed and its process has ended.
    for (auto it = running.begin(); it != running.end();)
    {
        int status = 0;

        if (it->resultPipe >= 0 || it->errorPipe >= 0 || ::waitpid (it->process, &status, 0) != it->process)
        {
            ++it;
            continue;
        }

        const auto exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
        reports[it->index] = finishedReport (*it, exitCode, options.inputPaths[it->index], outputs[it->index]);
        display.fileDone (reports[it->index], ++done);
        it = running.erase (it);

        for (std::size_t slot = 0; slot < runningProcesses.size(); ++slot)
            runningProcesses[slot].store (slot < running.size() ? running[slot].process : 0);
    }
}

/** 0 only if every file succeeded, else the first failure's code. */
int batchExitCode (const std::vector<FileReport>& reports)
{
    for (const auto& report : reports)
        if (report.status != "ok")
            return report.exitCode;

    return 0;
}
} // namespace

int runBatchCommand (const Options& options)
{
    checkBatchOptions (options);
    const auto outputs = outputPathsFor (options);

    // Checked once the output folder is made: the report may go into it.
    if (! options.reportPath.empty())
        AtomicOutputFile check (options.reportPath); // the folder is writable before any work starts

    const auto executable = ownExecutable();
    const auto forwarded = forwardedOptions (options);
    const auto jobs = static_cast<std::size_t> (std::min (maxJobs, options.jobs > 0 ? options.jobs : availableCores()));

    installInterruptHandler (forwardInterrupt);
    ProgressDisplay display (! options.quiet, options.inputPaths.size());
    std::vector<FileReport> reports (options.inputPaths.size());
    std::vector<FileRun> running;
    std::size_t next = 0, done = 0;

    while ((next < options.inputPaths.size() || ! running.empty()))
    {
        while (interruptedBy.load() == 0 && running.size() < jobs && next < options.inputPaths.size())
        {
            auto arguments = forwarded;
            arguments.insert (arguments.end(), { "--", options.inputPaths[next], outputs[next] });
            running.push_back (start (next, executable, arguments));
            runningProcesses[running.size() - 1].store (running.back().process);
            ++next;
        }

        if (interruptedBy.load() != 0 && running.empty())
            break;

        readFromRuns (running);
        collectEndedRuns (running, options, outputs, reports, display, done);
        display.draw (running, options.inputPaths, done);
    }

    if (const auto signalNumber = interruptedBy.load(); signalNumber != 0)
    {
        // Every run has removed its partial files; nothing else was written yet.
        std::cerr << ownPrefix << "interrupted; no partial files are left\n";
        return 128 + signalNumber;
    }

    if (! options.quiet)
        std::cout << reportTable (reports);

    if (! options.reportPath.empty())
        writeReport (options.reportPath, reports);

    return batchExitCode (reports);
}
} // namespace tidewell::render
