/*
 * Checks the BinaryData tables and lookup functions against a hand-written list of assets. Two
 * tests walk that list: one compares it with the name tables index by index, the other looks up
 * each name and expects the same pointer, size and file name back. The others cover names that
 * must miss, the identity of carrier_wav, and an invented name that hits because its hash matches.
 * The tests share constant data only, so their order does not matter.
 */
#include "BinaryData.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

namespace
{
struct Asset
{
    const char* resourceName;
    const char* fileName;
    const char* data;
    int size;
};

// The resource table in its fixed order.
const std::array<Asset, 11> assets { {
    { "carrier_wav", "carrier.wav", BinaryData::carrier_wav, BinaryData::carrier_wavSize },
    { "backplate_png", "backplate.png", BinaryData::backplate_png, BinaryData::backplate_pngSize },
    { "tideknoboverlay_png", "tideknoboverlay.png", BinaryData::tideknoboverlay_png, BinaryData::tideknoboverlay_pngSize },
    { "smallknob_png", "smallknob.png", BinaryData::smallknob_png, BinaryData::smallknob_pngSize },
    { "microknob_png", "microknob.png", BinaryData::microknob_png, BinaryData::microknob_pngSize },
    { "targetline_png", "targetline.png", BinaryData::targetline_png, BinaryData::targetline_pngSize },
    { "meteroverlay_png", "meteroverlay.png", BinaryData::meteroverlay_png, BinaryData::meteroverlay_pngSize },
    { "toggleoff_png", "toggleoff.png", BinaryData::toggleoff_png, BinaryData::toggleoff_pngSize },
    { "toggleon_png", "toggleon.png", BinaryData::toggleon_png, BinaryData::toggleon_pngSize },
    { "led_png", "led.png", BinaryData::led_png, BinaryData::led_pngSize },
    { "updateAvailable_png", "updateAvailable.png", BinaryData::updateAvailable_png, BinaryData::updateAvailable_pngSize },
} };

/** The lookup hash, written out independently: hash x 31 + byte, the byte as a signed char. */
std::uint32_t resourceNameHash (const char* name)
{
    std::uint32_t hash = 0;

    // Unsigned arithmetic wraps modulo 2^32, as the hash needs. "c" gives 99 and "ca" gives 99 x
    // 31 + 97 = 3166. The cast through signed char makes a byte such as 0xE9 count as -23 on every
    // platform, not 233.
    for (; *name != 0; ++name)
        hash = hash * 31u + static_cast<std::uint32_t> (static_cast<std::int32_t> (static_cast<signed char> (*name)));

    return hash;
}
} // namespace

TEST (BinaryDataLookup, TablesListEveryAssetInOrder)
{
    // A fatal check, because the loop indexes both BinaryData tables by the length of this list.
    ASSERT_EQ (BinaryData::namedResourceListSize, static_cast<int> (assets.size()));

    for (size_t i = 0; i < assets.size(); ++i)
    {
        SCOPED_TRACE (assets[i].fileName);
        EXPECT_STREQ (BinaryData::namedResourceList[i], assets[i].resourceName);
        EXPECT_STREQ (BinaryData::originalFilenames[i], assets[i].fileName);

        auto expectedName = std::string (assets[i].fileName);
        // Relies on each listed file name holding a dot: "led.png" becomes "led_png".
        expectedName[expectedName.find ('.')] = '_';
        EXPECT_EQ (expectedName, assets[i].resourceName);
    }
}

TEST (BinaryDataLookup, EveryNameFindsItsBytesAndFileName)
{
    for (const auto& asset : assets)
    {
        SCOPED_TRACE (asset.resourceName);
        int size = -1;
        // Compares addresses, not contents: the lookup must return the embedded array itself.
        EXPECT_EQ (BinaryData::getNamedResource (asset.resourceName, size), asset.data);
        EXPECT_EQ (size, asset.size);
        EXPECT_GT (asset.size, 0);
        EXPECT_EQ (asset.data[asset.size], 0) << "each resource is followed by an uncounted zero byte";
        EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename (asset.resourceName), asset.fileName);
    }
}

TEST (BinaryDataLookup, NamesThatMatchNothingGiveNullAndZero)
{
    // Near misses: a file name in place of a resource name, a bare stem, the wrong case and a
    // trailing space, besides the empty and null names.
    const char* const unknownNames[] = { "carrier.wav", "", nullptr, "led", "LED_PNG", "carrier_wav " };

    for (const auto* name : unknownNames)
    {
        SCOPED_TRACE (name == nullptr ? "(null)" : name);
        // Starts at -1 so that the zero expected below must have been written by the lookup.
        int size = -1;
        EXPECT_EQ (BinaryData::getNamedResource (name, size), nullptr);
        EXPECT_EQ (size, 0);
    }

    EXPECT_EQ (BinaryData::getNamedResourceOriginalFilename ("led"), nullptr);
    EXPECT_EQ (BinaryData::getNamedResourceOriginalFilename ("led.png"), nullptr);
}

TEST (BinaryDataLookup, CarrierIsAWaveFileOfTheReportedSize)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource ("carrier_wav", size);

    ASSERT_NE (data, nullptr);
    EXPECT_EQ (std::memcmp (data, "RIFF", 4), 0);
    EXPECT_EQ (size, BinaryData::carrier_wavSize);
    EXPECT_EQ (size, 22996);
}

TEST (BinaryDataLookup, LookupGoesByHashAlone)
{
    // Pins the helper to a fixed value first, so that the collision below does not rest on an
    // untested hash.
    EXPECT_EQ (resourceNameHash ("carrier_wav"), 0xD23F9D25u);

    // Raising one character by 1 and lowering the next by 31 keeps the hash, so a
    // lookup that trusts the hash (as the generated switch does) finds the resource.
    const char* collidingName = "carrier_wbW";
    // The last two characters add 97 x 31 + 118 = 3125 in the real name and 98 x 31 + 87 = 3125 in
    // this one.
    ASSERT_EQ (resourceNameHash (collidingName), resourceNameHash ("carrier_wav"));

    int size = 0;
    EXPECT_EQ (BinaryData::getNamedResource (collidingName, size), BinaryData::carrier_wav);
    EXPECT_EQ (size, BinaryData::carrier_wavSize);
}
