#pragma once

#include <functional>

namespace tidewell::vst3
{
/** Runs call on the plug-in's message thread after whatever runs there now has returned: on the
    host's own thread when the host serves the plug-in's messages through its run loop, else on
    the framework's message thread, as the framework's own deferred notices to the host run.
    Without a message thread the call is dropped. Plain C++ at the surface, so the format entry
    points, which compile apart from the framework, can use it. */
void callOnNextMessageThreadPass (std::function<void()> call);
} // namespace tidewell::vst3
