#include "EditorTestSupport.h"

#include "editor/GearButtonLAF.h"

namespace
{
/** Pixels of the picture that are nearly white: the gear sign, not the dark disc. */
int brightPixels (const juce::Image& image)
{
    int count = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getBrightness() > 0.6f && image.getPixelAt (x, y).getAlpha() > 100)
                ++count;

    return count;
}

juce::Image paintGear (juce::TextButton& button, GearButtonLAF& lookAndFeel)
{
    button.setLookAndFeel (&lookAndFeel);
    button.setBounds (0, 0, 26, 26);
    juce::Image image (juce::Image::ARGB, 26, 26, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xff9e5268)); // the panel colour around the button
    button.paintEntireComponent (g, false);
    button.setLookAndFeel (nullptr);
    return image;
}
} // namespace

TEST (GearButton, DrawsTheGearSignWhateverTheButtonsText)
{
    GearButtonLAF lookAndFeel;

    for (const auto* text : { "", "Settings" })
    {
        juce::TextButton button (text);
        const auto image = paintGear (button, lookAndFeel);

        // The sign's strokes cover a good part of the 17-pixel em; a missing glyph (nothing,
        // or an empty box) would leave only the faint outline of the disc. This also shows
        // the font fallback reaching a face that has the sign on this machine.
        EXPECT_GT (brightPixels (image.getClippedImage ({ 6, 6, 14, 14 })), 25) << "text \"" << text << "\"";
    }
}

TEST (GearButton, TheDiscDarkensUnderTheMouseAndMoreWhilePressed)
{
    EXPECT_FLOAT_EQ (GearButtonLAF::discAlpha (false, false), 0.28f);
    EXPECT_FLOAT_EQ (GearButtonLAF::discAlpha (true, false), 0.40f);
    EXPECT_FLOAT_EQ (GearButtonLAF::discAlpha (true, true), 0.55f);
    EXPECT_FLOAT_EQ (GearButtonLAF::discAlpha (false, true), 0.55f);
}
