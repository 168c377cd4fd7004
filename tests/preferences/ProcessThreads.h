#pragma once

#include <juce_core/juce_core.h>

namespace tidewell::test
{
/** The number of threads this process has right now (Linux: the entries of /proc/self/task).
    A thread that has ended but not yet been joined no longer counts. */
inline int countProcessThreads()
{
    return juce::File ("/proc/self/task").getNumberOfChildFiles (juce::File::findDirectories);
}

/** The number of this process's threads that carry the given name. */
inline int countThreadsNamed (const juce::String& name)
{
    int count = 0;

    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
        if (task.getChildFile ("comm").loadFileAsString().trim() == name)
            ++count;

    return count;
}

/** Waits until the process has exactly count threads; false on timeout. */
inline bool waitForThreadCount (int count, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);

    while (countProcessThreads() != count)
    {
        if (juce::Time::getMillisecondCounter() >= deadline)
            return false;

        juce::Thread::sleep (5);
    }

    return true;
}
} // namespace tidewell::test
