#include "editor/QuillmarshSlider.h"

QuillmarshSlider::QuillmarshSlider()
{
    setValue (0.0, juce::sendNotificationAsync);
}

void QuillmarshSlider::mouseDown (const juce::MouseEvent& e)
{
    // The base class's press handling is bypassed on purpose: no pop-up and no jump to the
    // pointer, just the start of a vertical drag.
    mouseDownPosition = e.position;
    valueOnMouseDown = getValue();

    if (isEnabled() && dragGesture == nullptr)
        dragGesture = std::make_unique<juce::Slider::ScopedDragNotification> (*this);
}

void QuillmarshSlider::mouseDrag (const juce::MouseEvent& e)
{
    const auto travelUp = static_cast<double> (mouseDownPosition.y - e.position.y);
    const auto range = getMaximum() - getMinimum();
    const auto newValue = juce::jlimit (getMinimum(), getMaximum(), valueOnMouseDown + travelUp * dragSensitivity * range);

    setValue (newValue, juce::sendNotificationSync);
}

void QuillmarshSlider::mouseUp (const juce::MouseEvent& e)
{
    dragGesture.reset();
    juce::Slider::mouseUp (e);
}
