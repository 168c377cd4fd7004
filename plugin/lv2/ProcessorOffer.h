#pragma once

class TidewellAudioProcessor;

namespace tidewell::lv2
{
/** Called by the plug-in's factory function with each processor it makes: while the LV2
    entry point instantiates on this thread, the processor is handed to it (ProcessorAccess.h). */
void offerToTheEntryPoint (TidewellAudioProcessor& processor);
} // namespace tidewell::lv2
