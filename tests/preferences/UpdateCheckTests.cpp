#include "ProcessThreads.h"
#include "tests/support/LoopbackHttpServer.h"

#include "plugin/TidewellAudioProcessor.h"
#include "preferences/PluginSettings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using tidewell::test::countProcessThreads;
using tidewell::test::countThreadsNamed;
using tidewell::test::LoopbackHttpServer;
using tidewell::test::waitForThreadCount;
using Behaviour = LoopbackHttpServer::Behaviour;

namespace
{
/** Longer than any request may take: curl gives up on a silent server after about 3 s. */
constexpr int workerFinishTimeoutMs = 8000;

/** How long destroying a processor may take while its request hangs: the cancel wakes the
    worker's wait for the socket at once, so it never sits out a timeout. */
constexpr double maxCancelledDestructionMs = 500.0;

/** How long the request has been hanging when the processor goes: mid-way through a wait for
    the socket, which would otherwise last up to a second. */
constexpr int hangBeforeDestructionMs = 300;

/** Destroying a processor whose check never started has nothing to wait for on the network. */
constexpr double maxIdleDestructionMs = 250.0;

class UpdateCheck : public testing::Test
{
protected:
    void SetUp() override
    {
        // JUCE starts its shared timer thread with the first processor; let that happen
        // before any test counts threads.
        TidewellAudioProcessor warmUp { juce::URL() };
        tidewell::writeCheckForUpdates (true);
    }
};

double millisecondsSince (double startMs)
{
    return juce::Time::getMillisecondCounterHiRes() - startMs;
}
} // namespace

TEST_F (UpdateCheck, RaisesTheFlagOnlyForANewerReleaseTheUserWantsToHearAbout)
{
    const auto oversizedFile = "Tidewell: 9.9\n" + std::string (70 * 1024, '#') + "\n";
    const std::string truncatedFile = "Tidewell: 9.9\n# only the release line arrives before the server stalls\n";

    const struct
    {
        const char* description;
        Behaviour behaviour;
        std::string body;
        bool reportsAllowed;
        int expectedRequests;
        bool expectedFlag;
    } cases[] = {
        { "newer release", Behaviour::answer, "Tidewell: 1.2\n", true, 1, true },
        { "same release", Behaviour::answer, "Tidewell: 1.1.4\n", true, 1, false },
        { "reports switched off: still downloads", Behaviour::answer, "Tidewell: 9.9\n", false, 1, false },
        { "file over the size limit", Behaviour::answer, oversizedFile, true, 1, false },
        { "nothing listening", Behaviour::refuse, "", true, 0, false },
        { "server hangs up", Behaviour::hangUp, "", true, 1, false },
        { "server never answers", Behaviour::neverAnswer, "", true, 1, false },
        { "server stalls half-way through the file", Behaviour::stallMidFile, truncatedFile, true, 1, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        tidewell::writeCheckForUpdates (c.reportsAllowed);
        LoopbackHttpServer server (c.behaviour, c.body);
        TidewellAudioProcessor processor (server.getVersionFileUrl());
        const auto threadsBefore = countProcessThreads();

        processor.startUpdateCheck();

        EXPECT_TRUE (waitForThreadCount (threadsBefore, workerFinishTimeoutMs)) << "the worker did not finish";
        EXPECT_EQ (server.getRequestCount(), c.expectedRequests);
        EXPECT_EQ (processor.updateAvailableFlag.load(), c.expectedFlag);
    }
}

TEST_F (UpdateCheck, DestroyingTheProcessorCancelsAHangingRequest)
{
    for (const auto behaviour : { Behaviour::neverAnswer, Behaviour::stallMidFile })
    {
        SCOPED_TRACE (behaviour == Behaviour::neverAnswer ? "waiting for the answer" : "reading the file");
        LoopbackHttpServer server (behaviour, "Tidewell: 9.9\n");
        const auto threadsBefore = countProcessThreads();
        auto processor = std::make_unique<TidewellAudioProcessor> (server.getVersionFileUrl());

        processor->startUpdateCheck();
        ASSERT_TRUE (server.waitForRequests (1, workerFinishTimeoutMs));
        juce::Thread::sleep (hangBeforeDestructionMs);
        ASSERT_EQ (countThreadsNamed (tidewell::updateCheckThreadName()), 1);

        const auto start = juce::Time::getMillisecondCounterHiRes();
        processor.reset();

        EXPECT_LT (millisecondsSince (start), maxCancelledDestructionMs);
        EXPECT_EQ (countThreadsNamed (tidewell::updateCheckThreadName()), 0);
        EXPECT_EQ (countProcessThreads(), threadsBefore);
    }
}

TEST_F (UpdateCheck, AProcessorWhoseCheckNeverStartedStartsNoThread)
{
    LoopbackHttpServer server (Behaviour::answer, "Tidewell: 9.9\n");
    auto processor = std::make_unique<TidewellAudioProcessor> (server.getVersionFileUrl());

    EXPECT_FALSE (server.waitForRequests (1, 200));
    EXPECT_EQ (countThreadsNamed (tidewell::updateCheckThreadName()), 0);

    const auto start = juce::Time::getMillisecondCounterHiRes();
    processor.reset();

    EXPECT_LT (millisecondsSince (start), maxIdleDestructionMs);
    EXPECT_EQ (server.getRequestCount(), 0);
}

TEST_F (UpdateCheck, StartingTheCheckAgainDownloadsOnce)
{
    LoopbackHttpServer server (Behaviour::answer, "Tidewell: 1.2\n");
    TidewellAudioProcessor processor (server.getVersionFileUrl());
    const auto threadsBefore = countProcessThreads();

    processor.startUpdateCheck();
    processor.startUpdateCheck();
    ASSERT_TRUE (waitForThreadCount (threadsBefore, workerFinishTimeoutMs));

    // A later editor opening the check again, after the first check has finished.
    processor.startUpdateCheck();

    EXPECT_FALSE (server.waitForRequests (2, 300));
    EXPECT_EQ (server.getRequestCount(), 1);
    EXPECT_TRUE (processor.updateAvailableFlag.load());
}
