/*
 * Points each signal in interruptSignals at one handler, with no flags set and no additional
 * signals blocked while it runs.
 */
#include "tidewell-render/InterruptSignals.h"

namespace tidewell::render
{
void installInterruptHandler (void (*handler) (int))
{
    for (const auto signalNumber : interruptSignals)
    {
        struct sigaction action
        {
        };
        action.sa_handler = handler;
        sigemptyset (&action.sa_mask);
        ::sigaction (signalNumber, &action, nullptr);
    }
}
} // namespace tidewell::render
