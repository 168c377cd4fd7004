#pragma once

#include <cstddef>

namespace tidewell::lv2
{
/** Whether a value a host hands back for the LV2 state may reach the framework's LV2 state
    reader. That reader decodes the framework's own text form of a byte block, "<size>.<data>"
    (size in decimal, data six bits a character), and allocates whatever size the text
    claims before it looks at the data: a negative or huge size throws from inside the
    host's state call. Text with a '.' passes only in the exact form the framework writes,
    with a size no saved state comes near; text without one the reader ignores anyway. */
bool isSafeForFrameworkStateReader (const void* value, std::size_t size) noexcept;
} // namespace tidewell::lv2
