// The processor's editor is made here, beside the editor's own sources, so that builds of the
// processor alone (the sanitizer harnesses) can leave this whole folder out.
#include "plugin/TidewellAudioProcessor.h"

#include "editor/TidewellAudioProcessorEditor.h"

juce::AudioProcessorEditor* TidewellAudioProcessor::createEditor()
{
    return new TidewellAudioProcessorEditor (*this);
}

bool TidewellAudioProcessor::hasEditor() const { return true; }
