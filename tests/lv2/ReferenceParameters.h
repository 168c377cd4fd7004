#pragma once

#include "tests/support/ReferenceLatency.h"
#include "tests/support/ReferenceParameters.h"

namespace tidewell::lv2test
{
using test::expectedLatencyFor;
using test::ReferenceParameter;
using test::referenceParameters;
} // namespace tidewell::lv2test
