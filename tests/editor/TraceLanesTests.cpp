// Four neighbouring pixels blended at once, in one row or two, must each come out exactly as
// that pixel blended alone would (rounded down, 8-bit fixed point), and a group cut short by
// the canvas' right edge must leave the bytes beyond it alone.
#include "editor/TraceLanes.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace
{
using tidewell::traceLanes::FourPixelBlend;
constexpr int bytesPerPixel = FourPixelBlend::bytesPerPixel;

/** One byte of one pixel blended alone: the colour takes alpha * 256, rounded, of 256. */
juce::uint8 blendedAlone (juce::uint8 byte, juce::uint8 colourByte, float alpha)
{
    const auto take = static_cast<juce::uint32> (alpha * 256.0f + 0.5f);
    return static_cast<juce::uint8> ((byte * (256 - take) + colourByte * take) >> 8);
}

juce::uint8 colourByteAt (juce::PixelARGB colour, int byte)
{
    juce::PixelRGB pixel;
    pixel.set (colour);
    return reinterpret_cast<const juce::uint8*> (&pixel)[byte % bytesPerPixel];
}
} // namespace

TEST (FourPixelBlend, EachColumnComesOutAsThatPixelBlendedAloneAndNothingBeyondTheColumnsChanges)
{
    const auto colour = juce::Colour (0xff1ec8b0).getPixelARGB();
    const FourPixelBlend blend (colour);
    const tidewell::traceLanes::Lanes alphas[] = {
        { 0.0f, 1.0f, 0.5f, 0.08f },
        { 0.18f, 0.92f, 1.0e-6f, 0.999f },
        { 0.5f / 256.0f, 1.5f / 256.0f, 0.2f, 0.28f }, // exactly on the rounding's halfway points
        { 1.0f, 1.0f, 1.0f, 1.0f },
    };

    for (const auto& alpha : alphas)
        for (int columns = 1; columns <= tidewell::traceLanes::width; ++columns)
        {
            // Four pixels and a guard pixel after them, with every byte different.
            std::array<juce::uint8, (tidewell::traceLanes::width + 1) * bytesPerPixel> before {};

            for (size_t i = 0; i < before.size(); ++i)
                before[i] = static_cast<juce::uint8> (17 + 53 * i);

            const auto check = [&] (const char* form, auto&& blendInto) {
                auto pixels = before;
                blendInto (pixels.data());

                for (int byte = 0; byte < static_cast<int> (pixels.size()); ++byte)
                {
                    const auto column = byte / bytesPerPixel;
                    const auto original = before[static_cast<size_t> (byte)];
                    const auto expected = column < columns ? blendedAlone (original, colourByteAt (colour, byte), alpha[column]) : original;
                    EXPECT_EQ (pixels[static_cast<size_t> (byte)], expected) << form << ", columns " << columns << ", byte " << byte;
                }
            };

            if (columns == tidewell::traceLanes::width)
            {
                check ("the machine's own form", [&] (juce::uint8* pixels) { blend.into (pixels, alpha); });
                check ("the portable form", [&] (juce::uint8* pixels) { blend.intoPortably (pixels, alpha); });
            }
            else
            {
                check ("cut short", [&] (juce::uint8* pixels) { blend.into (pixels, alpha, columns); });
            }
        }
}

#if TIDEWELL_TRACE_TWO_ROWS
namespace
{
/** Built for AVX2, as the rasteriser's two-row code is: only such code takes two rows' lanes. */
TIDEWELL_TRACE_TWO_ROWS_CODE void blendTwoRows (const FourPixelBlend& blend, juce::uint8* pixels, int stride, const std::array<float, 8>& alpha)
{
    tidewell::traceLanes::TwoRows lanes;
    std::memcpy (&lanes, alpha.data(), sizeof (lanes));
    blend.intoTwoRows (pixels, stride, lanes);
}
} // namespace
#endif

TEST (FourPixelBlend, TwoRowsAtOnceComeOutAsEachRowBlendedOnItsOwn)
{
    namespace lanes = tidewell::traceLanes;

    if (! lanes::canDoTwoRows())
        GTEST_SKIP() << "this machine works out one row at a time";

#if TIDEWELL_TRACE_TWO_ROWS
    const FourPixelBlend blend (juce::Colour (0xffffb6c1).getPixelARGB());
    const std::array<float, 8> alphas[] = {
        { 0.0f, 1.0f, 0.5f, 0.08f, 0.18f, 0.92f, 1.0e-6f, 0.999f },
        { 0.5f / 256.0f, 1.5f / 256.0f, 0.2f, 0.28f, 1.0f, 0.0f, 0.0f, 1.0f },
    };
    constexpr int stride = 40; // bytes from one row to the next, with a gap between them

    for (const auto& alpha : alphas)
    {
        std::array<juce::uint8, 2 * stride> before {};

        for (size_t i = 0; i < before.size(); ++i)
            before[i] = static_cast<juce::uint8> (29 + 71 * i);

        auto together = before, apart = before;
        blendTwoRows (blend, together.data(), stride, alpha);
        blend.into (apart.data(), lanes::load<lanes::Lanes> (alpha.data()));
        blend.into (apart.data() + stride, lanes::load<lanes::Lanes> (alpha.data() + lanes::width));
        EXPECT_EQ (together, apart);
        EXPECT_NE (together, before);
    }
#endif
}
