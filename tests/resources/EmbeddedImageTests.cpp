/*
 * Checks the embedded PNG images both as files and as decoded pixels. The table drives the tests
 * that apply to all the listed images: decoded size, chunk contents and the box of visible pixels.
 * readChunks parses the raw bytes, so header facts are tested without the decoder, while the pixel
 * tests get their images from juce::ImageCache. The last tests sample chosen spots of the
 * backplate and the knobs, whose coordinates are image pixels and must change together with the
 * artwork.
 */
#include "BinaryData.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace
{
struct InkBox
{
    // Since both ends count, a width is right - left + 1: the smallknob.png box from 92 to 101 is
    // 10 pixels wide.
    int left, top, right, bottom; // inclusive pixel bounds of everything not fully transparent
};

struct ImageAsset
{
    // Used only to label failures; the image is found through data and size.
    const char* name;
    const char* data;
    int size;
    int width, height;
    InkBox ink;
};

// Each row gives the pixel size, then the ink box. A box from 0, 0 to width - 1, height - 1 means
// the drawing reaches all four edges, as in targetline.png; it does not mean that every pixel
// inside is visible.
const ImageAsset imageAssets[] = {
    { "backplate.png", BinaryData::backplate_png, BinaryData::backplate_pngSize, 2048, 2047, { 0, 0, 2047, 2046 } },
    { "tideknoboverlay.png", BinaryData::tideknoboverlay_png, BinaryData::tideknoboverlay_pngSize, 248, 248, { 0, 0, 247, 247 } },
    { "smallknob.png", BinaryData::smallknob_png, BinaryData::smallknob_pngSize, 195, 195, { 92, 11, 101, 69 } },
    { "microknob.png", BinaryData::microknob_png, BinaryData::microknob_pngSize, 113, 114, { 54, 14, 58, 41 } },
    { "targetline.png", BinaryData::targetline_png, BinaryData::targetline_pngSize, 1710, 8, { 0, 0, 1709, 7 } },
    { "meteroverlay.png", BinaryData::meteroverlay_png, BinaryData::meteroverlay_pngSize, 1716, 537, { 0, 0, 1715, 536 } },
    { "toggleoff.png", BinaryData::toggleoff_png, BinaryData::toggleoff_pngSize, 190, 189, { 58, 57, 131, 131 } },
    { "toggleon.png", BinaryData::toggleon_png, BinaryData::toggleon_pngSize, 190, 189, { 43, 42, 146, 146 } },
    { "led.png", BinaryData::led_png, BinaryData::led_pngSize, 133, 133, { 32, 32, 100, 100 } },
    { "updateAvailable.png", BinaryData::updateAvailable_png, BinaryData::updateAvailable_pngSize, 2048, 92, { 1228, 26, 1957, 65 } },
};

struct PngChunk
{
    std::string type;
    // The chunk's data alone, without its length, type or checksum.
    std::vector<unsigned char> payload;
};

/** The chunk list of a PNG file, read straight from its bytes; empty if the framing is broken. */
std::vector<PngChunk> readChunks (const char* data, int size)
{
    const auto* bytes = reinterpret_cast<const unsigned char*> (data);
    const unsigned char signature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };

    // The length test comes first so that memcmp never reads beyond a short buffer.
    if (size < 8 || std::memcmp (bytes, signature, sizeof (signature)) != 0)
        return {};

    std::vector<PngChunk> chunks;
    size_t position = 8;

    // A chunk takes at least 12 bytes: 4 for the length, 4 for the type and 4 for the checksum,
    // which is stepped over and not compared. After the signature, a 13-byte IHDR moves position
    // from 8 to 8 + 12 + 13 = 33.
    while (position + 12 <= static_cast<size_t> (size))
    {
        const auto length = juce::ByteOrder::bigEndianInt (bytes + position);

        // Must come before the payload is copied, because the length is taken from the data
        // itself.
        if (position + 12 + length > static_cast<size_t> (size))
            return {};

        const auto* payload = bytes + position + 8;
        chunks.push_back ({ std::string (reinterpret_cast<const char*> (bytes + position + 4), 4),
                            std::vector<unsigned char> (payload, payload + length) });
        position += 12 + length;
    }

    // The last chunk has to end exactly at the end of the data; even a few stray bytes after it
    // give an empty list.
    return position == static_cast<size_t> (size) ? chunks : std::vector<PngChunk> {};
}

InkBox findInk (const juce::Image& image)
{
    // Starts inside out so that the first visible pixel sets all four sides: a pixel at 92, 11
    // gives { 92, 11, 92, 11 }. A fully transparent image keeps right and bottom at -1, which
    // matches no row of the table.
    InkBox box { image.getWidth(), image.getHeight(), -1, -1 };
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (pixels.getPixelColour (x, y).getAlpha() != 0)
                box = { std::min (box.left, x), std::min (box.top, y), std::max (box.right, x), std::max (box.bottom, y) };

    return box;
}

bool isFullyOpaque (const juce::Image& image)
{
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (pixels.getPixelColour (x, y).getAlpha() != 255)
                return false;

    return true;
}

/** The screen is a dark neutral grey; the panel around it is a maroon rose, even in shadow. */
bool looksLikeScreen (const juce::Image& image, int x, int y)
{
    const auto colour = image.getPixelAt (x, y);
    // The channels are promoted to int before the subtraction, so a colour with more green than
    // red gives a negative difference and passes the first test. The point must lie inside the
    // image: JUCE returns transparent black outside it, which would count as screen.
    return colour.getRed() - colour.getGreen() < 12 && colour.getPerceivedBrightness() < 0.25f;
}
} // namespace

TEST (EmbeddedImages, DecodeToTheirSizeWithAlpha)
{
    for (const auto& asset : imageAssets)
    {
        SCOPED_TRACE (asset.name);
        const auto image = juce::ImageCache::getFromMemory (asset.data, asset.size);
        // Fatal, so one image that fails to decode also ends the checks for the rows after it.
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), asset.width);
        EXPECT_EQ (image.getHeight(), asset.height);
        EXPECT_TRUE (image.hasAlphaChannel());
    }
}

TEST (EmbeddedImages, AreEightBitRgbaWithColourSpaceChunks)
{
    const auto ihdrLength = 13u;
    // In PNG, colour type 6 is red, green and blue with an alpha channel.
    const auto rgbaColourType = 6;
    const std::map<std::string, std::vector<unsigned char>> expectedChunks {
        { "sRGB", { 0 } },
        { "gAMA", { 0, 0, 0xb1, 0x8f } }, // 45455: gamma 1/2.2
        { "pHYs", { 0, 0, 0x2e, 0x23, 0, 0, 0x2e, 0x23, 1 } }, // 11811 pixels per metre both ways
    };

    for (const auto& asset : imageAssets)
    {
        SCOPED_TRACE (asset.name);
        const auto chunks = readChunks (asset.data, asset.size);
        // An empty list from readChunks stops here, before front() and back() are used on it.
        ASSERT_GE (chunks.size(), 3u);

        const auto& header = chunks.front();
        ASSERT_EQ (header.type, "IHDR");
        ASSERT_EQ (header.payload.size(), ihdrLength);
        // IHDR holds the width in bytes 0 to 3, the height in 4 to 7, then one byte each for bit
        // depth (8), colour type (9), compression (10), filter (11) and interlace (12).
        EXPECT_EQ (juce::ByteOrder::bigEndianInt (header.payload.data()), static_cast<std::uint32_t> (asset.width));
        EXPECT_EQ (juce::ByteOrder::bigEndianInt (header.payload.data() + 4), static_cast<std::uint32_t> (asset.height));
        EXPECT_EQ (header.payload[8], 8) << "bit depth";
        EXPECT_EQ (header.payload[9], rgbaColourType);
        EXPECT_EQ (header.payload[12], 0) << "interlace method";
        EXPECT_EQ (chunks.back().type, "IEND");

        std::map<std::string, std::vector<unsigned char>> found;
        // A repeated type such as IDAT keeps only its last payload, which does not matter for the
        // types looked up below.
        for (const auto& chunk : chunks)
            found[chunk.type] = chunk.payload;

        for (const auto& [type, payload] : expectedChunks)
            EXPECT_EQ (found[type], payload) << type;

        // Eight 4-byte numbers: x and y for the white point and for each of the three primaries.
        // Only the length is checked.
        EXPECT_EQ (found["cHRM"].size(), 32u);
    }
}

TEST (EmbeddedImages, DrawOnlyWhereTheEditorExpects)
{
    for (const auto& asset : imageAssets)
    {
        SCOPED_TRACE (asset.name);
        const auto ink = findInk (juce::ImageCache::getFromMemory (asset.data, asset.size));
        // Comparing side by side shows which edge of the drawing moved.
        EXPECT_EQ (ink.left, asset.ink.left);
        EXPECT_EQ (ink.top, asset.ink.top);
        EXPECT_EQ (ink.right, asset.ink.right);
        EXPECT_EQ (ink.bottom, asset.ink.bottom);
    }
}

TEST (EmbeddedImages, BackplateAndTargetLineAreOpaque)
{
    // These files do have an alpha channel, so opacity has to be proved pixel by pixel.
    EXPECT_TRUE (isFullyOpaque (juce::ImageCache::getFromMemory (BinaryData::backplate_png, BinaryData::backplate_pngSize)));
    EXPECT_TRUE (isFullyOpaque (juce::ImageCache::getFromMemory (BinaryData::targetline_png, BinaryData::targetline_pngSize)));
}

TEST (EmbeddedImages, KnobPointersAreDarkTeal)
{
    const auto large = juce::ImageCache::getFromMemory (BinaryData::smallknob_png, BinaryData::smallknob_pngSize);
    const auto micro = juce::ImageCache::getFromMemory (BinaryData::microknob_png, BinaryData::microknob_pngSize);
    // Opaque, with red 6 and green and blue 34. Both sample points lie near the middle of the ink
    // boxes in the table, and the match is exact.
    const auto teal = juce::Colour (0xff062222);

    EXPECT_EQ (large.getPixelAt (96, 40), teal);
    EXPECT_EQ (micro.getPixelAt (56, 28), teal);
}

TEST (EmbeddedImages, BackplateScreenCoversTheTraceArea)
{
    const auto backplate = juce::ImageCache::getFromMemory (BinaryData::backplate_png, BinaryData::backplate_pngSize);

    // Image pixels: the screen spans x 197..1850 and y 531..1562 (editor 75, 200, 618 x 386).
    const struct
    {
        // Each row pairs a point just inside one edge with a point outside it. Three pairs are
        // direct neighbours; at the top the outer point is row 529, so row 530 is not tested.
        int insideX, insideY, outsideX, outsideY;
    } edges[] = {
        { 197, 1000, 196, 1000 },
        { 1850, 1000, 1851, 1000 },
        { 1000, 531, 1000, 529 },
        { 1000, 1562, 1000, 1563 },
    };

    for (const auto& edge : edges)
    {
        SCOPED_TRACE (juce::String (edge.insideX) + ", " + juce::String (edge.insideY));
        EXPECT_TRUE (looksLikeScreen (backplate, edge.insideX, edge.insideY));
        EXPECT_FALSE (looksLikeScreen (backplate, edge.outsideX, edge.outsideY));
    }

    // One point well inside, since the pairs above look only at the border.
    EXPECT_TRUE (looksLikeScreen (backplate, 1000, 800));
}

TEST (EmbeddedImages, BackplateReferenceLineIsOnRows1044To1051)
{
    const auto backplate = juce::ImageCache::getFromMemory (BinaryData::backplate_png, BinaryData::backplate_pngSize);
    const auto brightestInRow = [&backplate] (int y) {
        float brightest = 0.0f;
        // These columns stay within the screen, which spans 197 to 1850, so the bright panel
        // cannot affect the result.
        for (int x = 400; x < 1700; ++x)
            brightest = std::max (brightest, backplate.getPixelAt (x, y).getPerceivedBrightness());
        return brightest;
    };

    // The first, last and two middle rows of the eight-row line. One bright pixel is enough for a
    // row to pass.
    for (const auto row : { 1044, 1047, 1048, 1051 })
        EXPECT_GT (brightestInRow (row), 0.3f) << "row " << row;

    // Here all the sampled pixels must stay dark. Rows 1043 and 1052, right beside the line, are
    // not tested.
    for (const auto row : { 1042, 1053 })
        EXPECT_LT (brightestInRow (row), 0.25f) << "row " << row;
}
