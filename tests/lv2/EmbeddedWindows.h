#pragma once

namespace juce
{
class ComponentPeer;
}

namespace tidewell::lv2test
{
/** Windows of exactly this size below the peer's window on the X server: a plug-in UI
    embedded in the host's window is one (0 when there is no peer or display). Apart from
    the tests because Xlib's macros clash with GoogleTest's names. */
int childWindowsOfSize (const juce::ComponentPeer* peer, int width, int height);
} // namespace tidewell::lv2test
