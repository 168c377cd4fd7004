#include "plugin/vst3/FrameworkPrivateData.h"

#include <cstdint>
#include <cstring>
#include <string_view>

namespace tidewell::vst3
{
namespace
{
constexpr std::string_view privateDataTag = "JUCEPrivateData";
constexpr std::size_t sizeFieldBytes = 8; // the block's size, and the zero before the block
constexpr std::uint64_t largestPrivateBlock = 4096;
} // namespace

bool isSafeForFrameworkComponentState (const void* data, std::size_t size) noexcept
{
    if (data == nullptr || size < privateDataTag.size() + sizeFieldBytes)
        return true;

    const auto* bytes = static_cast<const unsigned char*> (data);

    if (std::memcmp (bytes + size - privateDataTag.size(), privateDataTag.data(), privateDataTag.size()) != 0)
        return true;

    std::uint64_t blockBytes = 0;

    for (std::size_t i = 0; i < sizeFieldBytes; ++i)
        blockBytes |= static_cast<std::uint64_t> (bytes[size - privateDataTag.size() - sizeFieldBytes + i]) << (8 * i);

    // The state is: the plug-in's blob, a zero of 64 bits, the block, its size, the tag.
    return blockBytes <= largestPrivateBlock && blockBytes + privateDataTag.size() + 2 * sizeFieldBytes <= size;
}
} // namespace tidewell::vst3
