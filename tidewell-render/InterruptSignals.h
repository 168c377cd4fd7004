#pragma once

#include <csignal>

namespace tidewell::render
{
/** The signals that ask this program to stop and clean up: Ctrl-C, a closed terminal, a
    plain kill, and a batch worker's word that its batch has gone (parentGoneSignal). */
inline constexpr int interruptSignals[] = { SIGINT, SIGTERM, SIGHUP };
inline constexpr int parentGoneSignal = SIGTERM;

/** Installs handler for every one of interruptSignals. The handler runs in signal context:
    plain memory and async-signal-safe calls only. */
void installInterruptHandler (void (*handler) (int));
} // namespace tidewell::render
