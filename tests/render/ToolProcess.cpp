/*
 * Runs child programs through fork and exec and collects their output and exit codes. A caller
 * either gets a finished result from runProcess or runInTerminal, or starts a silent child with
 * startProcess and later passes its ID to waitForProcess, which also reaps it. The first two drain
 * the output before waiting, since a child blocked on a full pipe would never exit. Framework log
 * lines are stripped from the error text only.
 */
#include "ToolProcess.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tidewell::test
{
namespace
{
/** Debug builds of the framework (the tool's and the plug-in's) log their version on
    start-up and their own internal assertions (a bundle that is not a plug-in trips one in
    the framework's VST3 hosting); neither is the tool's output. */
std::string withoutFrameworkBanner (const std::string& text)
{
    static const std::string banner = "JUCE ";
    std::string kept;
    std::size_t start = 0;

    while (start < text.size())
    {
        // A last line without a newline is kept whole: npos is cut to size - 1, so end becomes
        // size.
        const auto end = std::min (text.find ('\n', start), text.size() - 1) + 1;
        const auto line = text.substr (start, end - start);

        if (line.rfind (banner, 0) != 0)
            kept += line;

        start = end;
    }

    return kept;
}

// Runs only in the forked child. The first entry must be a path, as execv does not search PATH. If
// execv fails, _exit ends the child with 127 without flushing stdio buffers copied from the
// parent.
[[noreturn]] void execute (const std::vector<std::string>& command)
{
    std::vector<char*> arguments;

    for (const auto& argument : command)
        arguments.push_back (const_cast<char*> (argument.c_str()));

    arguments.push_back (nullptr);
    ::execv (arguments[0], arguments.data());
    ::_exit (127);
}

int exitCodeOf (int status)
{
    if (WIFEXITED (status))
        return WEXITSTATUS (status);

    return WIFSIGNALED (status) ? 128 + WTERMSIG (status) : -1;
}

/** Reads both descriptors until both are closed (or fail, as a pty does when the child exits). */
void drain (int first, std::string& firstText, int second, std::string& secondText)
{
    std::array<pollfd, 2> watched { pollfd { first, POLLIN, 0 }, pollfd { second, POLLIN, 0 } };
    std::array<std::string*, 2> texts { &firstText, &secondText };
    std::array<char, 4096> chunk {};

    // Polling both together keeps the child from stalling on one pipe while the other is read.
    // poll ignores negative descriptors, so setting -1 retires a finished one.
    while (watched[0].fd >= 0 || watched[1].fd >= 0)
    {
        if (::poll (watched.data(), watched.size(), -1) < 0 && errno != EINTR)
            return;

        for (std::size_t i = 0; i < watched.size(); ++i)
        {
            if (watched[i].fd < 0 || watched[i].revents == 0)
                continue;

            const auto got = ::read (watched[i].fd, chunk.data(), chunk.size());

            if (got > 0)
            {
                texts[i]->append (chunk.data(), static_cast<std::size_t> (got));
            }
            else
            {
                ::close (watched[i].fd);
                watched[i].fd = -1;
            }
        }
    }
}
} // namespace

ProcessResult runProcess (const std::vector<std::string>& command, const std::vector<std::string>& environment)
{
    int out[2], err[2];

    if (::pipe (out) != 0 || ::pipe (err) != 0)
        return {};

    const auto child = ::fork();

    if (child == 0)
    {
        ::dup2 (out[1], STDOUT_FILENO);
        ::dup2 (err[1], STDERR_FILENO);
        ::close (out[0]);
        ::close (err[0]);

        // putenv keeps the pointer rather than a copy; the strings stay alive in the child until
        // execv.
        for (const auto& entry : environment)
            ::putenv (const_cast<char*> (entry.c_str()));

        execute (command);
    }

    ::close (out[1]);
    ::close (err[1]);

    ProcessResult result;
    // End of file comes only when no write end is open, hence the parent's closes above.
    drain (out[0], result.standardOutput, err[0], result.standardError);
    result.standardError = withoutFrameworkBanner (result.standardError);
    result.exitCode = waitForProcess (child);
    return result;
}

ProcessResult runInTerminal (const std::vector<std::string>& command)
{
    int terminal = -1;
    const auto child = ::forkpty (&terminal, nullptr, nullptr, nullptr);

    if (child == 0)
        execute (command);

    ProcessResult result;
    // The terminal carries both output streams, so all text lands in standardError and
    // standardOutput stays empty.
    drain (terminal, result.standardError, -1, result.standardOutput);
    result.standardError = withoutFrameworkBanner (result.standardError);
    result.exitCode = waitForProcess (child);
    return result;
}

int startProcess (const std::vector<std::string>& command)
{
    const auto child = ::fork();

    if (child == 0)
    {
        const auto nothing = ::open ("/dev/null", O_WRONLY);
        ::dup2 (nothing, STDOUT_FILENO);
        ::dup2 (nothing, STDERR_FILENO);
        execute (command);
    }

    return child;
}

int waitForProcess (int processId)
{
    int status = 0;

    // An interrupted wait is retried; other failures, such as a child already reaped, give -1.
    while (::waitpid (processId, &status, 0) < 0)
        if (errno != EINTR)
            return -1;

    return exitCodeOf (status);
}
} // namespace tidewell::test
