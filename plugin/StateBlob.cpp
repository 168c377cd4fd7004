#include "plugin/StateBlob.h"

#include "plugin/ParameterStateXml.h"

#include <algorithm>
#include <cstdint>

namespace tidewell
{
namespace
{
constexpr std::uint32_t blobMagic = 0x21324356; // "VC2!" read as a little-endian number
constexpr int blobHeaderBytes = 8;
} // namespace

juce::ValueTree readStateBlob (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= blobHeaderBytes)
        return {};

    const auto* bytes = static_cast<const unsigned char*> (data);

    if (juce::ByteOrder::littleEndianInt (bytes) != blobMagic)
        return {};

    const auto storedLength = static_cast<std::int32_t> (juce::ByteOrder::littleEndianInt (bytes + 4));

    if (storedLength <= 0)
        return {};

    // Like the framework's own reader: the text ends at the stored length, the end of the
    // data or the first zero byte, whichever comes first.
    const auto available = std::min (static_cast<std::size_t> (storedLength),
                                     static_cast<std::size_t> (sizeInBytes - blobHeaderBytes));
    const auto* text = reinterpret_cast<const char*> (bytes + blobHeaderBytes);
    std::size_t textLength = 0;

    while (textLength < available && text[textLength] != '\0')
        ++textLength;

    return readParameterStateXml (text, textLength);
}
} // namespace tidewell
