// Every set of trace kernels the machine runs (the baseline's, and AVX2's where it has it)
// must leave each pixel exactly as that pixel blended alone would: at the share of it its
// layers cover, rounded down in 8-bit fixed point. Rows worked out together and a last row
// left over, and a group cut short by the canvas' right edge, must leave every byte beyond
// the rows and columns asked for alone.
#include "editor/traces/TraceKernels.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace
{
namespace lanes = tidewell::traceLanes;
using tidewell::traceColumn::Group;

constexpr int groupBytes = lanes::width * lanes::bytesPerPixel;
constexpr int stride = groupBytes + 5; // bytes from one row to the next, with a gap between them
constexpr int canvasRows = 7;

/** The kernels the machine runs: the baseline's, and its own choice where that is another. */
std::vector<const tidewell::traceKernels::Table*> kernelSets()
{
    std::vector<const tidewell::traceKernels::Table*> sets { &tidewell::traceKernels::baselineKernels() };

    if (&tidewell::traceKernels::kernelsForThisMachine() != sets.front())
        sets.push_back (&tidewell::traceKernels::kernelsForThisMachine());

    return sets;
}

/** One layer of spans, one sub-column a column, laid at `alpha`. */
struct Layer
{
    std::array<float, lanes::width> top, bottom;
    float alpha;
};

Group groupOf (const std::vector<Layer>& layers)
{
    Group group;

    for (size_t l = 0; l < layers.size(); ++l)
    {
        auto& into = group.layers[l];
        into.subColumns = 1;
        into.weight = layers[l].alpha;

        for (int i = 0; i < lanes::width; ++i)
        {
            into.top[0][i] = layers[l].top[static_cast<size_t> (i)];
            into.bottom[0][i] = layers[l].bottom[static_cast<size_t> (i)];
        }
    }

    return group;
}

/** What column i of row r blends at, worked out plainly: each layer lets through 1 - alpha
    times the share of the row its span covers, in paint order. */
float alphaAt (const std::vector<Layer>& layers, int column, int row)
{
    float through = 1.0f;

    for (const auto& layer : layers)
    {
        const auto top = layer.top[static_cast<size_t> (column)], bottom = layer.bottom[static_cast<size_t> (column)];
        const auto covered = std::max (std::min (bottom, static_cast<float> (row) + 1.0f) - std::max (top, static_cast<float> (row)), 0.0f);
        through *= 1.0f - layer.alpha * covered;
    }

    return 1.0f - through;
}

/** One byte blended alone: the colour takes alpha * 256, rounded, of 256. */
juce::uint8 blendedAlone (juce::uint8 byte, juce::uint8 colourByte, float alpha)
{
    const auto take = static_cast<juce::uint32> (alpha * 256.0f + 0.5f);
    return static_cast<juce::uint8> ((byte * (256 - take) + colourByte * take) >> 8);
}

lanes::FourPixelColour fourPixelsOf (const std::array<juce::uint8, lanes::bytesPerPixel>& pixel)
{
    lanes::FourPixelColour four;

    for (int i = 0; i < groupBytes; ++i)
    {
        if (i % 2 == 0)
            four.evenBytes[i / 2] = pixel[static_cast<size_t> (i % lanes::bytesPerPixel)];
        else
            four.oddBytes[i / 2] = pixel[static_cast<size_t> (i % lanes::bytesPerPixel)];
    }

    return four;
}

struct Case
{
    const char* name;
    std::vector<Layer> layers;
};

const Case cases[] = {
    { "one layer, edges inside rows", { { { 0.25f, 1.0f, -5.0f, 2.75f }, { 3.5f, 1.0f, 100.0f, 2.8f }, 0.92f } } },
    { "three strokes over a fill",
      { { { 0.0f, 2.0f, 6.5f, -1.0f }, { 7.0f, 7.0f, 7.0f, 0.5f }, 0.2f },
        { { 1.1f, 1.9f, 0.0f, 3.0f }, { 4.2f, 2.1f, 7.0f, 3.25f }, 0.08f },
        { { 2.0f, 2.5f, 0.0f, 3.0f }, { 3.0f, 2.75f, 1.0f, 3.5f }, 0.18f },
        { { 2.25f, 2.5f, 0.5f, 3.0f }, { 2.75f, 2.625f, 0.75f, 3.125f }, 1.0f } } },
    { "faint and on the rounding's halfway points", { { { 0.0f, 0.0f, 0.0f, 0.0f }, { 7.0f, 7.0f, 7.0f, 7.0f }, 0.5f / 256.0f } } },
};
} // namespace

TEST (TraceKernels, EveryPixelComesOutAsThatPixelBlendedAloneAndNothingBeyondItsRowsAndColumnsChanges)
{
    const std::array<juce::uint8, lanes::bytesPerPixel> colour { 0x1e, 0xc8, 0xb0 };
    const auto four = fourPixelsOf (colour);

    for (const auto* kernels : kernelSets())
        for (const auto& c : cases)
        {
            const auto group = groupOf (c.layers);

            // Every row, an odd number of them, a single row, and groups cut short.
            for (const auto& [rowFrom, rowTo] : { std::pair { 0, canvasRows }, std::pair { 1, 5 }, std::pair { 2, 3 } })
                for (int columns = 1; columns <= lanes::width; ++columns)
                {
                    std::array<juce::uint8, canvasRows * stride> before {};

                    for (size_t i = 0; i < before.size(); ++i)
                        before[i] = static_cast<juce::uint8> (17 + 53 * i);

                    auto pixels = before;
                    kernels->blendLines (group, four, pixels.data(), stride, rowFrom, rowTo, columns);

                    for (int byte = 0; byte < static_cast<int> (pixels.size()); ++byte)
                    {
                        const auto row = byte / stride, column = byte % stride / lanes::bytesPerPixel;
                        const auto original = before[static_cast<size_t> (byte)];
                        const auto inside = row >= rowFrom && row < rowTo && byte % stride < columns * lanes::bytesPerPixel;
                        const auto expected = inside ? blendedAlone (original, colour[static_cast<size_t> (byte % stride % lanes::bytesPerPixel)], alphaAt (c.layers, column, row))
                                                     : original;
                        ASSERT_EQ (pixels[static_cast<size_t> (byte)], expected)
                            << c.name << ", kernels " << (kernels == &tidewell::traceKernels::baselineKernels() ? "baseline" : "machine's") << ", rows "
                            << rowFrom << "-" << rowTo << ", columns " << columns << ", byte " << byte;
                    }
                }
        }
}

TEST (TraceKernels, TheMachinesChoiceIsMadeOnceAndIsASetItRuns)
{
    const auto& chosen = tidewell::traceKernels::kernelsForThisMachine();
    EXPECT_EQ (&chosen, &tidewell::traceKernels::kernelsForThisMachine());
    EXPECT_NE (chosen.blendLines, nullptr);
}
