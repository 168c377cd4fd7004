// The rasteriser works out two rows of a group at once on machines that can, one row at a time
// on the others: both must leave exactly the same pixels, over fills and lines, spikes off the
// screen, whole paints and bands of odd rows, at every scale.
#include "EditorTestSupport.h"

#include "editor/TraceRasteriser.h"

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

juce::Image drawn (const tidewell::TracePicture& picture, float scale, bool twoRowsAtOnce, int rowBegin, int rowEnd)
{
    const juce::Point<int> origin { static_cast<int> (std::floor (traces::left * scale)), static_cast<int> (std::floor (traces::top * scale)) };
    const auto width = static_cast<int> (std::ceil (traces::right * scale)) - origin.x;
    const auto height = static_cast<int> (std::ceil (traces::bottom * scale)) - origin.y;
    juce::Image canvas (juce::Image::RGB, width, height, true, juce::SoftwareImageType());
    canvas.clear (canvas.getBounds(), juce::Colour (0xff302030));

    tidewell::TraceRasteriser rasteriser;
    rasteriser.prepare (width, height, scale, origin);
    rasteriser.workOutTwoRowsAtOnce (twoRowsAtOnce);
    juce::Image::BitmapData pixels (canvas, juce::Image::BitmapData::readWrite);
    rasteriser.draw (picture, pixels, rowBegin, rowEnd);
    return canvas;
}
} // namespace

TEST (TraceRasteriser, DrawsTheSamePixelsWorkingOutTwoRowsAtOnceAsOneAtATime)
{
    if (! tidewell::traceLanes::canDoTwoRows())
        GTEST_SKIP() << "this machine works out one row at a time";

    for (const auto scale : { 1.0f, 1.25f, 2.0f })
        for (const auto seed : { 1, 2 })
        {
            const auto picture = busyPicture (seed);

            // The whole canvas, and bands that start and end on odd rows.
            for (const auto& [rowBegin, rowEnd] : { std::pair { 0, 10000 }, std::pair { 101, 158 }, std::pair { 7, 8 } })
            {
                const auto oneRow = drawn (picture, scale, false, rowBegin, rowEnd);
                const auto twoRows = drawn (picture, scale, true, rowBegin, rowEnd);
                EXPECT_TRUE (tidewell::test::sameImages (oneRow, twoRows)) << "scale " << scale << ", seed " << seed << ", rows " << rowBegin << "-" << rowEnd;
            }
        }
}
