#pragma once

#include "tests/support/ReferenceParameters.h"

namespace tidewell::lv2test
{
using test::ReferenceParameter;
using test::referenceParameters;

/** The look-ahead the plug-in reports: 472 samples at 48 kHz, scaled with the rate and
    truncated toward zero. */
inline int expectedLatencyFor (double sampleRateHz) { return static_cast<int> (sampleRateHz * 472 / 48000.0); }
} // namespace tidewell::lv2test
