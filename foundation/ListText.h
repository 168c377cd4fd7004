#pragma once

#include <string>
#include <vector>

namespace tidewell::render
{
/** The items as a reader says them: "a, b or c" with lastSeparator " or ". */
inline std::string spokenList (const std::vector<std::string>& items, const std::string& lastSeparator)
{
    std::string text;

    for (std::size_t i = 0; i < items.size(); ++i)
        text += (i == 0 ? "" : i + 1 == items.size() ? lastSeparator
                                                     : ", ")
            + items[i];

    return text;
}

/** The items joined by one separator: "16|24|float". */
inline std::string joinedList (const std::vector<std::string>& items, const std::string& separator)
{
    std::string text;

    for (std::size_t i = 0; i < items.size(); ++i)
        text += (i == 0 ? "" : separator) + items[i];

    return text;
}
} // namespace tidewell::render
