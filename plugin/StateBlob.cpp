#include "plugin/StateBlob.h"

#include "plugin/ParameterStateXml.h"

#include <cstdint>
#include <cstring>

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

    // The plug-in writes exactly the stored length of text, then a zero byte. A length past
    // the end of the data (a state cut short) or a zero byte inside the text is damage: the
    // framework's reader would take what is there, this one takes nothing.
    const auto textLength = static_cast<std::size_t> (storedLength);

    if (textLength > static_cast<std::size_t> (sizeInBytes - blobHeaderBytes))
        return {};

    const auto* text = reinterpret_cast<const char*> (bytes + blobHeaderBytes);

    if (std::memchr (text, 0, textLength) != nullptr)
        return {};

    return readParameterStateXml (text, textLength);
}
} // namespace tidewell
