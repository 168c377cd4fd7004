#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <string>
#include <thread>

namespace tidewell::test
{
/** A tiny HTTP server on 127.0.0.1 (an ephemeral port) that stands in for the maker's site.
    It serves every request the same way, counts the connections it receives, and stops when
    destroyed or after a fixed lifetime, whichever comes first. */
class LoopbackHttpServer
{
public:
    enum class Behaviour
    {
        answer, // "200 OK" with the given body, then hangs up
        hangUp, // accepts and closes the connection without a word
        neverAnswer, // accepts, reads the request and keeps the connection silent
        stallMidFile, // starts a "200 OK" answer with part of the body, then falls silent
        redirect, // "302 Found" to the address given as the body, then hangs up
        refuse // nothing listens on the port, so connecting is refused
    };

    /** body is the file served, or the address redirected to. */
    explicit LoopbackHttpServer (Behaviour behaviour, std::string body = {});
    ~LoopbackHttpServer();

    /** "http://127.0.0.1:<port>/version.txt". */
    juce::URL getVersionFileUrl() const;

    int getRequestCount() const noexcept { return requestCount.load(); }

    /** Waits until at least count connections have arrived; false on timeout. */
    bool waitForRequests (int count, int timeoutMs) const;

private:
    void serve();
    bool readRequestHead (int connection) const;

    const Behaviour behaviour;
    const std::string body;
    int listener = -1;
    int port = 0;
    std::atomic<int> requestCount { 0 };
    std::atomic<bool> shouldStop { false };
    std::thread thread;

    JUCE_DECLARE_NON_COPYABLE (LoopbackHttpServer)
};
} // namespace tidewell::test
