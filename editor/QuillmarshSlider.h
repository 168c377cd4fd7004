#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The knob control: a rotary slider whose value follows vertical mouse movement, about
    333 pixels for the whole range whatever the knob's size; horizontal movement is ignored. */
class QuillmarshSlider : public juce::Slider
{
public:
    /** Fraction of the range per pixel of vertical travel. */
    static constexpr double dragSensitivity = 0.003;

    QuillmarshSlider();

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    juce::Point<float> mouseDownPosition;
    double valueOnMouseDown = 0.0;

    // Brackets a press-drag-release in a drag gesture, so the host records automation from
    // the knob as one edit.
    std::unique_ptr<juce::Slider::ScopedDragNotification> dragGesture;
};
