#include "tests/support/XDisplaySetup.h"

#include <X11/Xlib.h>

#include <atomic>

// Kept apart from the framework's headers: Xlib's macros (None, Bool, Status) clash with them.
namespace tidewell::host
{
namespace
{
std::atomic<int> xErrorCount { 0 };

int countInsteadOfExiting (Display*, XErrorEvent*)
{
    xErrorCount.fetch_add (1);
    return 0;
}

/** What a DAW does before any window opens: Xlib made thread-safe (the plug-in's own message
    thread and the host's both talk to the server until the plug-in joins the host's run
    loop) and an error handler that does not end the process. Xlib's handler is per process,
    so this one also serves the plug-in's copy of the framework, which installs none when
    it is not a stand-alone application. Runs before main, ahead of any Xlib call. */
const bool xlibPrepared = [] {
    XInitThreads();
    XSetErrorHandler (countInsteadOfExiting);
    return true;
}();
} // namespace

int countXErrors() noexcept
{
    return xErrorCount.load();
}

bool canOpenXDisplay()
{
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return false;

    XCloseDisplay (display);
    return xlibPrepared;
}
} // namespace tidewell::host
