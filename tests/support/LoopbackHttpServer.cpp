/*
 * Runs a small HTTP server on the loopback address, with one background thread that handles
 * connections one after another. The constructor opens the listener and learns its port before the
 * thread starts, so the URL is valid as soon as the object exists. The thread polls, accepts,
 * reads the request head and then acts on the chosen behaviour. The caller's thread and the server
 * thread share an atomic request count and an atomic stop flag, and the destructor raises the flag
 * and joins before it closes the listener.
 */
#include "tests/support/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <vector>

namespace tidewell::test
{
namespace
{
constexpr int pollIntervalMs = 20;
constexpr juce::uint32 maxLifetimeMs = 20000;
constexpr juce::uint32 requestHeadTimeoutMs = 2000;
constexpr size_t maxRequestHeadBytes = 8192;

bool isReadable (int socket, int timeoutMs)
{
    pollfd descriptor { socket, POLLIN, 0 };
    // A timeout (0) and a failure (-1) both count as not readable. A hang-up counts as readable,
    // so the next recv reports it.
    return ::poll (&descriptor, 1, timeoutMs) == 1;
}

/** Opens a listening socket on 127.0.0.1 on a port the system picks; -1 on failure. */
int openListener (int& port)
{
    const auto socket = ::socket (AF_INET, SOCK_STREAM, 0);

    if (socket < 0)
        return -1;

    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    socklen_t length = sizeof (address);

    // The port left at zero asks for a free one; getsockname must follow bind, as it writes the
    // chosen port back into address.
    if (::bind (socket, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0
        || ::getsockname (socket, reinterpret_cast<sockaddr*> (&address), &length) != 0
        || ::listen (socket, 8) != 0)
    {
        ::close (socket);
        return -1;
    }

    port = ntohs (address.sin_port);
    return socket;
}

/** Closes a socket when it goes out of scope. */
struct SocketCloser
{
    void operator() (const int* socket) const
    {
        ::close (*socket);
        delete socket;
    }
};

using OwnedSocket = std::unique_ptr<int, SocketCloser>;

/** An HTTP answer announcing announcedLength bytes of body and carrying content. */
std::string httpAnswer (const std::string& content, size_t announcedLength)
{
    return "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string (announcedLength)
        + "\r\nConnection: close\r\n\r\n" + content;
}

/** An HTTP answer sending the client on to location. */
std::string redirectAnswer (const std::string& location)
{
    return "HTTP/1.1 302 Found\r\nLocation: " + location + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}

void sendAll (int connection, const std::string& data)
{
    // The client may hang up early (it refuses oversized files): no SIGPIPE for that.
    for (size_t sent = 0; sent < data.size();)
    {
        const auto result = ::send (connection, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);

        if (result <= 0)
            return;

        sent += static_cast<size_t> (result);
    }
}
} // namespace

LoopbackHttpServer::LoopbackHttpServer (Behaviour behaviourToUse, std::string bodyToServe)
    : behaviour (behaviourToUse), body (std::move (bodyToServe))
{
    listener = openListener (port);

    if (listener < 0)
    {
        ADD_FAILURE() << "could not listen on 127.0.0.1";
        return;
    }

    if (behaviour == Behaviour::refuse)
    {
        // The port stays known but nobody listens on it any more.
        ::close (listener);
        // Keeps the destructor from closing a descriptor number that the process may have reused
        // by then.
        listener = -1;
        return;
    }

    // Started last, because serve() reads the listener at once.
    thread = std::thread ([this] { serve(); });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    shouldStop = true;

    if (thread.joinable())
        thread.join();

    // Only after the join, since serve() polls the listener until it returns.
    if (listener >= 0)
        ::close (listener);
}

juce::URL LoopbackHttpServer::getVersionFileUrl() const
{
    return juce::URL ("http://127.0.0.1:" + juce::String (port) + "/version.txt");
}

bool LoopbackHttpServer::waitForRequests (int count, int timeoutMs) const
{
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);

    while (getRequestCount() < count)
    {
        if (juce::Time::getMillisecondCounter() >= deadline)
            return false;

        juce::Thread::sleep (5);
    }

    return true;
}

void LoopbackHttpServer::serve()
{
    const auto deadline = juce::Time::getMillisecondCounter() + maxLifetimeMs;
    // Holds the connections that must stay open without a word; they close when serve() returns.
    std::vector<OwnedSocket> silentConnections;

    while (! shouldStop && juce::Time::getMillisecondCounter() < deadline)
    {
        if (! isReadable (listener, pollIntervalMs))
            continue;

        const auto accepted = ::accept (listener, nullptr, nullptr);

        if (accepted < 0)
            continue;

        // From here on, leaving the iteration closes the socket unless it has been moved away.
        OwnedSocket connection (new int (accepted));

        if (behaviour == Behaviour::hangUp)
        {
            ++requestCount;
            continue;
        }

        if (! readRequestHead (accepted))
            continue;

        // Counted before the answer goes out, so waitForRequests() can return while the client is
        // still reading.
        ++requestCount;

        if (behaviour == Behaviour::answer)
        {
            sendAll (accepted, httpAnswer (body, body.size()));
            continue;
        }

        if (behaviour == Behaviour::redirect)
        {
            sendAll (accepted, redirectAnswer (body));
            continue;
        }

        // An 11-byte body announces 11 bytes but sends 5, which leaves the client waiting for the
        // rest.
        if (behaviour == Behaviour::stallMidFile)
            sendAll (accepted, httpAnswer (body.substr (0, body.size() / 2), body.size()));

        silentConnections.push_back (std::move (connection));
    }
}

bool LoopbackHttpServer::readRequestHead (int connection) const
{
    const auto deadline = juce::Time::getMillisecondCounter() + requestHeadTimeoutMs;
    std::string head;

    // Searches all the text so far, as the blank line may arrive split over two receives.
    while (head.find ("\r\n\r\n") == std::string::npos)
    {
        // The size is checked before each receive, so head can reach 8192 + 1024 bytes.
        if (shouldStop || head.size() > maxRequestHeadBytes || juce::Time::getMillisecondCounter() >= deadline)
            return false;

        if (! isReadable (connection, pollIntervalMs))
            continue;

        char buffer[1024];
        const auto received = ::recv (connection, buffer, sizeof (buffer), 0);

        if (received <= 0)
            return false;

        head.append (buffer, static_cast<size_t> (received));
    }

    return true;
}

} // namespace tidewell::test
