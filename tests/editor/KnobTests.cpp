/*
 * Drives knobs with hand-made mouse events and painted snapshots, so neither a window nor a real
 * mouse is involved. The drag tests feed a press, two drags and a release straight into the
 * slider, first on a bare one and then on the editor's level knob, where the parameter and its
 * gesture callbacks are watched too. The pointer test paints a rotary slider with each
 * look-and-feel and samples pixels along the expected angle and opposite it.
 */
#include "EditorTestSupport.h"

#include "editor/CustomLookAndFeel.h"
#include "editor/CustomLookAndFeelMicro.h"
#include "editor/QuillmarshSlider.h"

#include <cmath>

using namespace tidewell::test;

namespace
{
juce::MouseEvent mouseAt (juce::Component& component, juce::Point<float> position)
{
    // The event gives its own position as the press position too and carries no buttons, so a
    // drag's distance can't be read from one event; the slider has to remember where mouseDown
    // happened.
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), position, {}, juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component, now, position, now, 1, false };
}

/** The most opaque pixel within one pixel of (x, y). */
juce::Colour mostOpaqueNear (const juce::Image& image, int x, int y)
{
    auto best = image.getPixelAt (x, y);

    // The search absorbs rounding of the sample point and soft edges. It also makes a result of
    // alpha 0 strict: all nine pixels are then fully transparent.
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (const auto pixel = image.getPixelAt (x + dx, y + dy); pixel.getAlpha() > best.getAlpha())
                best = pixel;

    return best;
}

// Counts gesture starts and ends apart, so a test can see that a gesture is still open in the
// middle of a drag.
struct GestureCounter : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int, bool starting) override { (starting ? begun : ended)++; }
    int begun = 0, ended = 0;
};
} // namespace

TEST (QuillmarshSlider, VerticalDragMovesByThreeThousandthsOfTheRangePerPixel)
{
    struct Case
    {
        double minimum, maximum, start;
        float dx, dy; // mouse movement, y positive downwards
        double expected;
    };

    // The expected value is start - dy * 0.003 * (maximum - minimum), held within the range. For
    // -2 to 8 and 50 px up that is 0 + 50 * 0.003 * 10 = 1.5; for 250 px down from 0.2 it is
    // -0.55, held at 0.
    const Case cases[] = {
        { 0.0, 1.0, 0.0, 0.0f, -100.0f, 0.3 }, // up 100 px from the minimum
        { 0.0, 1.0, 0.5, 0.0f, -400.0f, 1.0 }, // stops at the maximum
        { 0.0, 1.0, 0.2, 0.0f, 250.0f, 0.0 }, // stops at the minimum
        { 0.0, 1.0, 0.5, 300.0f, 0.0f, 0.5 }, // horizontal movement changes nothing
        { 0.0, 1.0, 0.5, 0.0f, 0.0f, 0.5 }, // a press without movement
        { -2.0, 8.0, 0.0, 40.0f, -50.0f, 1.5 }, // the step follows the range
        { 3.0, 3.0, 3.0, 0.0f, -100.0f, 3.0 }, // an empty range keeps its value
    };

    for (const auto& c : cases)
    {
        QuillmarshSlider slider;
        slider.setBounds (0, 0, 90, 90);
        slider.setRange (c.minimum, c.maximum);
        slider.setValue (c.start, juce::dontSendNotification);

        const juce::Point<float> press { 45.0f, 45.0f };
        slider.mouseDown (mouseAt (slider, press));
        // The halfway drag catches a slider that adds the whole offset from the press at every
        // event: the first case would then end at 0.45, not 0.3.
        slider.mouseDrag (mouseAt (slider, press + juce::Point<float> { c.dx * 0.5f, c.dy * 0.5f }));
        slider.mouseDrag (mouseAt (slider, press + juce::Point<float> { c.dx, c.dy }));
        slider.mouseUp (mouseAt (slider, press + juce::Point<float> { c.dx, c.dy }));

        EXPECT_NEAR (slider.getValue(), c.expected, 1.0e-9) << "start " << c.start << " dy " << c.dy;
    }
}

TEST (QuillmarshSlider, ADragOfABoundKnobIsOneHostGesture)
{
    useSettingsFile ({});
    auto processor = makeOfflineProcessor();
    TidewellAudioProcessorEditor editor (*processor);
    auto* knob = child<juce::Slider> (editor, tidewell::ParamIDs::level);
    GestureCounter gestures;
    processor->parameters.getParameter (tidewell::ParamIDs::level)->addListener (&gestures);

    knob->mouseDown (mouseAt (*knob, { 45.0f, 45.0f }));
    knob->mouseDrag (mouseAt (*knob, { 45.0f, 25.0f }));
    knob->mouseDrag (mouseAt (*knob, { 45.0f, 5.0f }));
    EXPECT_EQ (gestures.begun, 1);
    EXPECT_EQ (gestures.ended, 0);
    knob->mouseUp (mouseAt (*knob, { 45.0f, 5.0f }));

    EXPECT_EQ (gestures.ended, 1);
    // The drag ends 40 px above the press, so the level goes from 0.4 to 0.52. The tolerance is
    // wider than for the bare slider because the parameter holds a float.
    EXPECT_NEAR (parameterValue (*processor, tidewell::ParamIDs::level), 0.4 + 40 * 0.003, 1.0e-6);
    // The counter is destroyed before the processor, so it must be taken off the parameter first.
    processor->parameters.getParameter (tidewell::ParamIDs::level)->removeListener (&gestures);
}

TEST (KnobLookAndFeel, PointerTurnsFromSevenOClockThroughTwelveToFiveOClock)
{
    struct Case
    {
        int size;
        double value;
        float clockwiseDegreesFromUp;
    };

    // The sweep is 288 degrees clockwise from 216, so a value of 0.25 points at 216 + 72 = 288 and
    // 0.5 at 360, straight up. Size 90 is painted by the large look-and-feel, size 43 by the micro
    // one.
    const Case cases[] = {
        { 90, 0.0, 216.0f },
        { 90, 0.5, 0.0f },
        { 90, 1.0, 144.0f },
        { 90, 0.25, 288.0f },
        { 43, 0.0, 216.0f },
        { 43, 0.5, 0.0f },
        { 43, 1.0, 144.0f },
    };

    CustomLookAndFeel large;
    CustomLookAndFeelMicro micro;

    for (const auto& c : cases)
    {
        juce::Slider knob (juce::Slider::Rotary, juce::Slider::NoTextBox);
        knob.setLookAndFeel (c.size == 90 ? static_cast<juce::LookAndFeel*> (&large) : &micro);
        knob.setRange (0.0, 1.0);
        knob.setValue (c.value);
        knob.setBounds (0, 0, c.size, c.size);

        const auto image = knob.createComponentSnapshot (knob.getLocalBounds());
        knob.setLookAndFeel (nullptr);

        // The dark pointer lies along its angle, about a third of the size from the centre, and
        // nothing is drawn the opposite way.
        const auto radians = juce::degreesToRadians (c.clockwiseDegreesFromUp);
        const auto reach = 0.3f * static_cast<float> (c.size);
        const auto centre = static_cast<float> (c.size) * 0.5f;
        // Image y grows downwards, hence the minus before the cosine. At size 90 and value 0.25,
        // the centre is 45 and the reach 27, which gives pixel (19, 37).
        const auto along = mostOpaqueNear (image, juce::roundToInt (centre + reach * std::sin (radians)),
                                           juce::roundToInt (centre - reach * std::cos (radians)));
        const auto opposite = mostOpaqueNear (image, juce::roundToInt (centre - reach * std::sin (radians)),
                                              juce::roundToInt (centre + reach * std::cos (radians)));

        EXPECT_GT (along.getAlpha(), 200) << c.size << " at " << c.value;
        EXPECT_LT (along.getBrightness(), 0.2f) << c.size << " at " << c.value;
        EXPECT_EQ (opposite.getAlpha(), 0) << c.size << " at " << c.value;
    }
}
