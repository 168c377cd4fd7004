// The rasteriser draws with the kernels the machine runs best (two rows of a group at once with
// AVX2, one row at a time with the baseline's): both must leave exactly the same pixels, over
// fills and lines, spikes off the screen, whole paints and bands of odd rows, at every scale.
#include "EditorTestSupport.h"

#include "editor/traces/TraceRasteriser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <utility>

namespace
{
namespace traces = tidewell::traces;

/** A busy picture: a filled trace to the bottom, one to the centre, and lines that leap
    about and leave the screen. */
tidewell::TracePicture busyPicture (int seed)
{
    std::mt19937 random (static_cast<unsigned> (seed));
    tidewell::TracePicture picture;
    auto& level = picture.add (traces::colours::input, traces::levelFillAlpha, traces::bottom);
    auto& delta = picture.add (traces::colours::delta, traces::deltaFillAlpha, traces::centreY);
    auto& jumpy = picture.add (traces::colours::transient);
    auto& steady = picture.add (traces::colours::gain.withAlpha (0.6f));

    for (size_t k = 0; k < traces::historyLength; ++k)
    {
        const auto t = static_cast<float> (k);
        level.y[k] = 330.0f + 60.0f * std::sin (t * 0.05f) + static_cast<float> (random() % 20);
        delta.y[k] = traces::centreY + 40.0f * std::sin (t * 0.11f + static_cast<float> (seed));
        jumpy.y[k] = random() % 9 == 0 ? traces::top - 3000.0f : 560.0f - static_cast<float> (random() % 300);
        steady.y[k] = 380.0f + 0.1f * t;
    }

    return picture;
}

juce::Image drawn (const tidewell::TracePicture& picture, float scale, const tidewell::traceKernels::Table& kernels, int rowBegin, int rowEnd)
{
    const juce::Point<int> origin { static_cast<int> (std::floor (traces::left * scale)), static_cast<int> (std::floor (traces::top * scale)) };
    const auto width = static_cast<int> (std::ceil (traces::right * scale)) - origin.x;
    const auto height = static_cast<int> (std::ceil (traces::bottom * scale)) - origin.y;
    juce::Image canvas (juce::Image::RGB, width, height, true, juce::SoftwareImageType());
    canvas.clear (canvas.getBounds(), juce::Colour (0xff302030));

    tidewell::TraceRasteriser rasteriser;
    rasteriser.prepare (width, height, scale, origin);
    rasteriser.useKernels (kernels);
    juce::Image::BitmapData pixels (canvas, juce::Image::BitmapData::readWrite);
    rasteriser.draw (picture, pixels, rowBegin, rowEnd);
    return canvas;
}
} // namespace

TEST (TraceRasteriser, DrawsTheSamePixelsWithTheMachinesKernelsAsWithTheBaselines)
{
    const auto& baseline = tidewell::traceKernels::baselineKernels();
    const auto& machines = tidewell::traceKernels::kernelsForThisMachine();

    if (&machines == &baseline)
        GTEST_SKIP() << "this machine runs the baseline's kernels";

    for (const auto scale : { 1.0f, 1.25f, 2.0f })
        for (const auto seed : { 1, 2 })
        {
            const auto picture = busyPicture (seed);

            // The whole canvas, and bands that start and end on odd rows.
            for (const auto& [rowBegin, rowEnd] : { std::pair { 0, 10000 }, std::pair { 101, 158 }, std::pair { 7, 8 } })
            {
                const auto byBaseline = drawn (picture, scale, baseline, rowBegin, rowEnd);
                const auto byMachine = drawn (picture, scale, machines, rowBegin, rowEnd);
                EXPECT_TRUE (tidewell::test::sameImages (byBaseline, byMachine)) << "scale " << scale << ", seed " << seed << ", rows " << rowBegin << "-" << rowEnd;
            }
        }
}
