#pragma once

#include <pluginterfaces/base/smartpointer.h>
#include <pluginterfaces/gui/iplugview.h>

namespace tidewell::vst3
{
/** Lets go of the plug-in's last hold on a Linux host's run loop only once the host has
    finished the pass of its loop that unloaded the plug-in.

    A host can free its run loop the moment the plug-in module lets go of it, and some
    (the JUCE framework's hosting up to at least 8.0.6) still call the callbacks of descriptors
    that were ready as the pass began after an earlier callback of the same pass unloaded the
    plug-in; those callbacks read the freed run loop. Held here, the run loop lives on until
    a descriptor of ours, registered now, has been served by a later pass, and then a timer
    of that run loop, which the host runs from its message queue, again in a later pass.

    Runs on the host's message thread, as the factory's release does. The module stays mapped
    once loaded (it is linked with -z nodelete), so the host can still call back in here after
    it has closed the module. */
void releaseAfterTheHostsCurrentPass (Steinberg::IPtr<Steinberg::Linux::IRunLoop> runLoop);
} // namespace tidewell::vst3
