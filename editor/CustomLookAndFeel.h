#pragma once

#include "editor/KnobPointer.h"

/** Draws the 90 x 90 knobs: only the pointer, turned to the knob's value. */
class CustomLookAndFeel : public tidewell::KnobPointerLookAndFeel
{
public:
    CustomLookAndFeel();
};
