/*
 * Posts the callable to JUCE's message queue and ignores whether posting succeeded.
 */
#include "plugin/vst3/MessageThreadCall.h"

#include <juce_events/juce_events.h>

namespace tidewell::vst3
{
void callOnNextMessageThreadPass (std::function<void()> call) { juce::MessageManager::callAsync (std::move (call)); }
} // namespace tidewell::vst3
