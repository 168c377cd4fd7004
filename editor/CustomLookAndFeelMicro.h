#pragma once

#include "editor/KnobPointer.h"

/** Draws the 43 x 43 knobs: only the pointer, turned to the knob's value. */
class CustomLookAndFeelMicro : public tidewell::KnobPointerLookAndFeel
{
public:
    CustomLookAndFeelMicro();
};
