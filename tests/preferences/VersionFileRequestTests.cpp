/*
 * Runs real downloads against a loopback HTTP server and checks what comes back: the body on
 * success, an empty string on every failure tried here. Two helpers build the server, hand its URL
 * to a fresh request and return the text. The cancellation tests hold the request themselves,
 * since they must call cancel() from outside download(). The server's request counts tell a
 * request that got through and was then given up from one that was not made at all.
 */
#include "tests/support/LoopbackHttpServer.h"

#include "preferences/VersionFileRequest.h"

#include <gtest/gtest.h>

#include <future>
#include <string>

using tidewell::VersionFileRequest;
using tidewell::test::LoopbackHttpServer;
using Behaviour = LoopbackHttpServer::Behaviour;

namespace
{
/** How long a request may take to give up on a server that never answers (about 3 s). */
constexpr int giveUpTimeoutMs = 8000;

/** How long a download may go on after cancel(): the cancel wakes its wait at once. */
constexpr int maxReturnAfterCancelMs = 250;

/** How long the request has been hanging when it is cancelled. */
constexpr int hangBeforeCancelMs = 300;

/** Long enough for a request that was going to be made to have reached the server. */
constexpr int noRequestWaitMs = 200;

juce::String download (const juce::URL& location)
{
    VersionFileRequest request (location);
    return request.download();
}

juce::String downloadFrom (Behaviour behaviour, const std::string& body = {})
{
    LoopbackHttpServer server (behaviour, body);
    return download (server.getVersionFileUrl());
}
} // namespace

TEST (VersionFileRequest, DownloadsTheFile)
{
    EXPECT_EQ (downloadFrom (Behaviour::answer, "Tidewell: 1.2\n"), "Tidewell: 1.2\n");
}

TEST (VersionFileRequest, ReadsAFileUpToTheSizeLimitAndNoLarger)
{
    const std::string releaseLine = "Tidewell: 1.2\n";
    const auto limit = static_cast<size_t> (tidewell::maxVersionFileBytes);
    // The release line takes 14 bytes and '#' fills the rest, so the file is exactly at the limit.
    // It is all ASCII, so its character count equals its byte count.
    const auto fileOfLimitSize = releaseLine + std::string (limit - releaseLine.size(), '#');

    EXPECT_EQ (downloadFrom (Behaviour::answer, fileOfLimitSize).length(), tidewell::maxVersionFileBytes);
    EXPECT_TRUE (downloadFrom (Behaviour::answer, fileOfLimitSize + "#").isEmpty());
}

TEST (VersionFileRequest, AFailedRequestGivesNothing)
{
    EXPECT_TRUE (downloadFrom (Behaviour::refuse).isEmpty());
    EXPECT_TRUE (downloadFrom (Behaviour::hangUp).isEmpty());
}

TEST (VersionFileRequest, FollowsARedirectToAnotherWebAddress)
{
    LoopbackHttpServer target (Behaviour::answer, "Tidewell: 1.2\n");
    LoopbackHttpServer server (Behaviour::redirect, target.getVersionFileUrl().toString (true).toStdString());

    EXPECT_EQ (download (server.getVersionFileUrl()), "Tidewell: 1.2\n");
    EXPECT_EQ (target.getRequestCount(), 1);
}

TEST (VersionFileRequest, NeverFollowsARedirectToALocalFile)
{
    const juce::TemporaryFile localFile;
    ASSERT_TRUE (localFile.getFile().replaceWithText ("Tidewell: 9.9\n"));
    LoopbackHttpServer server (Behaviour::redirect, juce::URL (localFile.getFile()).toString (false).toStdString());

    EXPECT_TRUE (download (server.getVersionFileUrl()).isEmpty());
    // The one request shows that the server was reached, so the empty result comes from the
    // redirect and not from a failed connection.
    EXPECT_EQ (server.getRequestCount(), 1);
}

TEST (VersionFileRequest, CancelMakesAHangingDownloadReturnAtOnce)
{
    for (const auto behaviour : { Behaviour::neverAnswer, Behaviour::stallMidFile })
    {
        SCOPED_TRACE (behaviour == Behaviour::neverAnswer ? "waiting for the answer" : "reading the file");
        LoopbackHttpServer server (behaviour, "Tidewell: 9.9\n");
        VersionFileRequest request (server.getVersionFileUrl());
        // launch::async forces a thread of its own; a deferred task would not start until get().
        // The future is declared after the request, so its destructor waits for the thread while
        // the request still exists, even when an ASSERT leaves early.
        auto body = std::async (std::launch::async, [&request] { return request.download(); });

        ASSERT_TRUE (server.waitForRequests (1, giveUpTimeoutMs));
        juce::Thread::sleep (hangBeforeCancelMs);
        ASSERT_EQ (body.wait_for (std::chrono::milliseconds (0)), std::future_status::timeout);

        request.cancel();

        EXPECT_EQ (body.wait_for (std::chrono::milliseconds (maxReturnAfterCancelMs)), std::future_status::ready);
        EXPECT_TRUE (body.get().isEmpty());
    }
}

TEST (VersionFileRequest, ACancelledRequestNeverConnects)
{
    LoopbackHttpServer server (Behaviour::answer, "Tidewell: 9.9\n");
    VersionFileRequest request (server.getVersionFileUrl());

    // The cancel comes before download() and has to stick: the later call must not clear it and
    // connect.
    request.cancel();

    EXPECT_TRUE (request.download().isEmpty());
    EXPECT_FALSE (server.waitForRequests (1, noRequestWaitMs));
}
