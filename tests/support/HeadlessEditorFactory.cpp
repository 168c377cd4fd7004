// Builds for the sanitizer harnesses leave the editor out (TIDEWELL_WITH_EDITOR=OFF): the
// processor then has no editor, as a host would see it, and none of the editor is compiled.
#include "plugin/TidewellAudioProcessor.h"

juce::AudioProcessorEditor* TidewellAudioProcessor::createEditor() { return nullptr; }

bool TidewellAudioProcessor::hasEditor() const { return false; }
