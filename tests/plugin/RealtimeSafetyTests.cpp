#include "plugin/TidewellAudioProcessor.h"
#include "support/SteadyTransport.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/ReferenceParameters.h"

#include <gtest/gtest.h>

#include <random>

#include <malloc.h>

/** After prepareToPlay, processBlock allocates nothing and locks nothing while every
    parameter sweeps its range, at host block lengths shorter and longer than prepared,
    through silence (the gate), a locate after it, bypass and non-finite input. */
TEST (RealtimeSafety, ProcessBlockNeitherAllocatesNorLocks)
{
    TidewellAudioProcessor processor;
    processor.setRateAndBufferSizeDetails (48000.0, 512);
    processor.prepareToPlay (48000.0, 512);
    tidewell::test::SteadyTransport transport (128.0);
    processor.setPlayHead (&transport);

    const auto& parameters = processor.getParameters();
    ASSERT_EQ (parameters.size(), static_cast<int> (tidewell::test::referenceParameters.size()));

    const int lengths[] = { 512, 1, 64, 1024, 100, 2048, 511, 3000, 256 };
    juce::AudioBuffer<float> storage (2, 3000);
    juce::MidiBuffer midi;
    std::mt19937 random (1);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    long allocations = 0, locks = 0;

    for (int block = 0; block < 4000; ++block)
    {
        // Each parameter moves at its own pace and reaches both ends of its range.
        for (int index = 0; index < parameters.size(); ++index)
            parameters[index]->setValueNotifyingHost (static_cast<float> ((block * (index + 3)) % 97) / 96.0f);

        const auto length = lengths[static_cast<size_t> (block) % std::size (lengths)];
        const auto silent = (block / 300) % 3 == 2;
        const auto level = std::pow (10.0f, -3.0f * static_cast<float> (block % 7) / 6.0f);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < length; ++i)
                storage.setSample (ch, i, silent ? 0.0f : level * noise (random));

        if (block % 250 == 7)
            storage.setSample (0, length / 2, std::numeric_limits<float>::quiet_NaN());

        juce::AudioBuffer<float> hostBlock (storage.getArrayOfWritePointers(), 2, 0, length);

        {
            const tidewell::test::ScopedAllocationCount count;
            processor.processBlock (hostBlock, midi);
            allocations += count.allocations();
            locks += count.locks();
        }

        transport.advance (length, 48000.0);

        // A locate as the silence ends: the engine starts afresh.
        if (block % 300 == 299 && silent)
            transport = tidewell::test::SteadyTransport (128.0);
    }

    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (locks, 0);

    if (! tidewell::test::ScopedAllocationCount::seesMalloc())
        GTEST_LOG_ (INFO) << "built with sanitizers: only operator new is counted";
}

/** The counter itself sees what it should, so a zero above means something. */
TEST (RealtimeSafety, CounterSeesAllocationsAndLocks)
{
    const tidewell::test::ScopedAllocationCount count;
    auto vector = std::make_unique<std::vector<int>> (100);
    juce::HeapBlock<float> block (100);
    std::free (memalign (64, 128)); // how FFTW allocates its buffers
    std::mutex mutex;
    mutex.lock();
    mutex.unlock();

    EXPECT_GE (count.allocations(), tidewell::test::ScopedAllocationCount::seesMalloc() ? 4 : 2);
    EXPECT_GE (count.locks(), tidewell::test::ScopedAllocationCount::seesLocks() ? 1 : 0);
}
