#pragma once

#include <chrono>
#include <csignal>
#include <functional>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace tidewell::test
{
/** How a body run in a child process ended. */
struct ChildProcessResult
{
    bool finishedInTime = false;
    int exitCode = -1; // the body's result; -1 when it crashed or was stopped
};

/** Runs body in a forked child process and waits at most timeLimit for it. A body that
    hangs is killed, so a test of code that could loop forever fails instead of hanging
    the test run. The body's return value becomes the child's exit code (0 for success);
    it reports details on stderr, which the child shares with the test. */
inline ChildProcessResult runInChildProcess (const std::function<int()>& body, std::chrono::milliseconds timeLimit)
{
    const auto child = fork();

    if (child == 0)
        _exit (body());

    ChildProcessResult result;

    if (child < 0)
        return result;

    const auto deadline = std::chrono::steady_clock::now() + timeLimit;
    int status = 0;

    while (waitpid (child, &status, WNOHANG) == 0)
    {
        if (std::chrono::steady_clock::now() >= deadline)
        {
            kill (child, SIGKILL);
            waitpid (child, &status, 0);
            return result;
        }

        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }

    result.finishedInTime = true;
    result.exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
    return result;
}
} // namespace tidewell::test
