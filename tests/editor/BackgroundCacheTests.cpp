#include "EditorTestSupport.h"

#include "editor/ScaledBackground.h"

#include "BinaryData.h"

namespace
{
/** The largest difference of any channel of any pixel. */
int largestDifference (const juce::Image& a, const juce::Image& b)
{
    int largest = 0;

    for (int y = 0; y < a.getHeight(); ++y)
    {
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y);
            const auto q = b.getPixelAt (x, y);
            largest = std::max ({ largest, std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                  std::abs (p.getBlue() - q.getBlue()), std::abs (p.getAlpha() - q.getAlpha()) });
        }
    }

    return largest;
}

template <typename Draw>
juce::Image paintAt (float scale, juce::Rectangle<int> clip, Draw&& draw)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt (768 * scale), juce::roundToInt (768 * scale), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    g.reduceClipRegion (clip);
    draw (g);
    return image;
}
} // namespace

TEST (ScaledBackground, DrawsTheSamePixelsAsStretchingTheArtworkEveryTime)
{
    const auto artwork = juce::ImageCache::getFromMemory (BinaryData::backplate_png, BinaryData::backplate_pngSize);
    ASSERT_TRUE (artwork.isValid());
    tidewell::ScaledBackground cached (artwork, 768, 768);

    const juce::Rectangle<int> wholeWindow { 0, 0, 768, 768 };
    const juce::Rectangle<int> traceScreen { 75, 200, 618, 386 };

    struct Case
    {
        float scale;
        juce::Rectangle<int> clip;
    };

    // Scales alternate so the cache is rebuilt between cases.
    const Case cases[] = { { 1.0f, wholeWindow }, { 1.0f, traceScreen }, { 2.0f, wholeWindow }, { 1.0f, wholeWindow }, { 2.0f, traceScreen }, { 1.5f, wholeWindow }, { 1.25f, traceScreen } };

    // The reference is the whole window stretched from the artwork. (Stretching only inside a
    // clip region can differ from it by up to 2 of 255 in a channel, as the resampler starts
    // each clipped span afresh; the cache always gives the whole-window pixels.)
    for (const auto& c : cases)
    {
        const auto direct = paintAt (c.scale, wholeWindow, [&] (juce::Graphics& g) {
            tidewell::ScaledBackground::drawStretched (g, artwork, { 0.0f, 0.0f, 768.0f, 768.0f });
        });
        const auto fromCache = paintAt (c.scale, c.clip, [&] (juce::Graphics& g) { cached.draw (g); });
        const auto area = (c.clip.toFloat() * c.scale).getSmallestIntegerContainer();

        EXPECT_EQ (largestDifference (direct.getClippedImage (area), fromCache.getClippedImage (area)), 0)
            << "scale " << c.scale << " clip " << c.clip.toString();
    }
}

TEST (ScaledBackground, AtScaleTwoTheFaceIsDrawnFromTheFullResolutionArtwork)
{
    // A face first shrunk to 768 pixels and then enlarged would be blurred: neighbouring
    // pixels of the scale-2 picture would differ far less than in the artwork itself.
    const auto artwork = juce::ImageCache::getFromMemory (BinaryData::backplate_png, BinaryData::backplate_pngSize);
    tidewell::ScaledBackground cached (artwork, 768, 768);
    const auto sharp = paintAt (2.0f, { 0, 0, 768, 768 }, [&] (juce::Graphics& g) { cached.draw (g); });

    const auto lowResolution = artwork.rescaled (768, 768, juce::Graphics::highResamplingQuality);
    const auto blurred = paintAt (2.0f, { 0, 0, 768, 768 }, [&] (juce::Graphics& g) {
        g.drawImage (lowResolution, { 0.0f, 0.0f, 768.0f, 768.0f }, juce::RectanglePlacement::stretchToFit, false);
    });

    // The sum of squared steps between neighbours: an edge spread over two pixels by
    // enlarging has half the energy of a crisp one.
    const auto edgeEnergy = [] (const juce::Image& image) {
        double sum = 0.0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 1; x < image.getWidth(); ++x)
            {
                const auto step = static_cast<double> (image.getPixelAt (x, y).getBrightness() - image.getPixelAt (x - 1, y).getBrightness());
                sum += step * step;
            }
        return sum;
    };

    EXPECT_EQ (sharp.getWidth(), 1536);
    EXPECT_GT (edgeEnergy (sharp), 1.3 * edgeEnergy (blurred));
}
