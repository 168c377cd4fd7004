#include "engine/LevelingEngine.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tidewell;

/** "input" changed between engine blocks k and k + 1 reaches the audio in block k + 2, which
    leaves the engine one block later still. */
TEST (LevelingEngine, InputGainArrivesOneBlockLate)
{
    LevelingEngine engine;
    engine.prepare (48000.0, nullptr, 0);
    ASSERT_EQ (engine.getEngineBlockSamples(), 512);
    EngineParameters parameters;
    parameters.mix = 0.0f; // the output is the delayed dry signal times the input gain

    std::vector<float> blockLevels;

    for (int block = 0; block < 7; ++block)
    {
        parameters.input = block >= 3 ? 1.0f : 0.5f; // +20 dB from block 3 on
        juce::AudioBuffer<float> buffer (2, 512);

        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.1f, 512);

        engine.process (buffer, parameters, {});
        blockLevels.push_back (buffer.getSample (0, 511));
    }

    EXPECT_FLOAT_EQ (blockLevels[3], 0.1f);
    EXPECT_FLOAT_EQ (blockLevels[4], 0.1f);
    EXPECT_FLOAT_EQ (blockLevels[5], 1.0f);
}
