#pragma once

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>

namespace tidewell::render
{
/** The path's extension in lower case, with its dot: ".wav". */
inline std::string lowerCaseExtension (const std::string& path)
{
    auto extension = std::filesystem::path (path).extension().string();
    std::transform (extension.begin(), extension.end(), extension.begin(), [] (unsigned char c) { return static_cast<char> (std::tolower (c)); });
    return extension;
}
} // namespace tidewell::render
