#include "plugin/TidewellAudioProcessor.h"

#include <gtest/gtest.h>

TEST (ProcessorShell, ReportsItsName)
{
    TidewellAudioProcessor processor;
    EXPECT_EQ (processor.getName(), "Tidewell");
}
