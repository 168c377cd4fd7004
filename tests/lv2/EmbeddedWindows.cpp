/*
 * Walks the X window tree below a peer's window over a display connection of its own, with an
 * explicit stack instead of recursion, and counts the descendants whose width and height both
 * match.
 */
#include "EmbeddedWindows.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>

#include <vector>

namespace tidewell::lv2test
{
int childWindowsOfSize (const juce::ComponentPeer* peer, int width, int height)
{
    if (peer == nullptr)
        return 0;

    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return 0;

    int found = 0;
    std::vector<::Window> pending { reinterpret_cast<::Window> (peer->getNativeHandle()) };

    while (! pending.empty())
    {
        const auto parent = pending.back();
        pending.pop_back();
        ::Window root = 0, parentOfParent = 0, *children = nullptr;
        unsigned int count = 0;

        // A window that cannot be queried is passed over and the walk continues.
        if (XQueryTree (display, parent, &root, &parentOfParent, &children, &count) == 0)
            continue;

        for (unsigned int i = 0; i < count; ++i)
        {
            XWindowAttributes attributes;

            if (XGetWindowAttributes (display, children[i], &attributes) != 0 && attributes.width == width && attributes.height == height)
                ++found;

            // Pushed whatever its size, since a match may lie deeper or inside another match.
            pending.push_back (children[i]);
        }

        if (children != nullptr)
            XFree (children);
    }

    XCloseDisplay (display);
    return found;
}
} // namespace tidewell::lv2test
