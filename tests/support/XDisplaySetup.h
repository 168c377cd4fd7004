#pragma once

namespace tidewell::host
{
/** How many X protocol errors the display connections of this process have met. A bare
    Xvfb lacks properties and atoms a desktop provides, so the framework's windowing code
    meets some errors there; Xlib's default handler would end the process on the first. */
int countXErrors() noexcept;

/** True when this process can open the display named by DISPLAY. */
bool canOpenXDisplay();
} // namespace tidewell::host
