/*
 * Paints a text button in two passes: JUCE calls drawButtonBackground first for the disc and its
 * outline, then drawButtonText for the sign on top. Only the disc reacts to the mouse, through
 * discAlpha.
 */
#include "editor/GearButtonLAF.h"

namespace
{
constexpr juce::juce_wchar gearSign = 0x2699;
constexpr float gearFontHeight = 17.0f;
constexpr float discInset = 2.0f;
} // namespace

float GearButtonLAF::discAlpha (bool highlighted, bool down) noexcept
{
    // Pressed is tested first because a button held down counts as highlighted too: (true, true)
    // gives 0.55, not 0.40.
    return down ? 0.55f : (highlighted ? 0.40f : 0.28f);
}

void GearButtonLAF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                          bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto bounds = button.getLocalBounds().toFloat();
    // The floor of 0 keeps a button under 4 pixels wide or high from giving a negative size; one
    // 30 pixels wide gets a disc 26 wide.
    const juce::Rectangle<float> area { bounds.getX() + discInset, bounds.getY() + discInset,
                                        juce::jmax (0.0f, bounds.getWidth() - 2.0f * discInset),
                                        juce::jmax (0.0f, bounds.getHeight() - 2.0f * discInset) };

    g.setColour (juce::Colours::black.withAlpha (discAlpha (shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown)));
    g.fillEllipse (area);
    g.setColour (juce::Colours::white.withAlpha (0.18f));
    g.drawEllipse (area, 1.0f);
}

void GearButtonLAF::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setColour (juce::Colours::white.withAlpha (0.85f));
    // Where this face is missing (Linux), the framework's font fallback finds one with the
    // sign; DejaVu Sans has it.
    g.setFont (juce::FontOptions ("Segoe UI Symbol", gearFontHeight, juce::Font::plain));
    g.drawText (juce::String::charToString (gearSign), button.getLocalBounds(), juce::Justification::centred, true);
}
