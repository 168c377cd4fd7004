#include "preferences/VersionFileRequest.h"

#include "preferences/VersionFile.h"

#include <atomic>

#if JUCE_LINUX || JUCE_BSD
 #include <curl/curl.h>

 #include <string>
#else
 #include <array>
#endif

namespace tidewell
{
#if JUCE_LINUX || JUCE_BSD

namespace
{
/** A server that sends less than this many bytes a second for this long has stalled and the
    transfer fails, as with JUCE's web stream on this platform, which ties the period to the
    connection timeout. */
constexpr long stalledBytesPerSecond = 100;
constexpr long stalledTransferSeconds = (versionFileConnectionTimeoutMs + 999) / 1000;

/** Bounds an answer that trickles in just fast enough not to count as stalled. */
constexpr long maxTransferMs = 30000;

/** As many redirects as JUCE's web stream follows. */
constexpr long maxRedirects = 5;

/** Neither the address nor a redirect may switch to another scheme (file:// above all). */
constexpr const char* allowedProtocols = "http,https";

/** The longest wait for the socket before libcurl's timers are looked at again. A cancel
    wakes the wait at once, whatever this is. */
constexpr int maxSocketWaitMs = 1000;
} // namespace

class VersionFileRequest::Transfer
{
public:
    explicit Transfer (const juce::URL& location)
        : address (location.toString (true).toStdString()),
          multi (curl_multi_init()),
          easy (curl_easy_init())
    {
        body.reserve (static_cast<size_t> (maxVersionFileBytes));
    }

    ~Transfer()
    {
        if (isAdded)
            curl_multi_remove_handle (multi, easy);

        curl_easy_cleanup (easy);
        curl_multi_cleanup (multi);
    }

    juce::String download()
    {
        if (multi == nullptr || easy == nullptr || cancelled.load() || ! configure())
            return {};

        if (curl_multi_add_handle (multi, easy) != CURLM_OK)
            return {};

        isAdded = true;

        if (! transferCompletes())
            return {};

        return decodeVersionFile (body.data(), body.size());
    }

    void cancel() noexcept
    {
        // The flag first: the woken (or next) wait then sees it. The multi handle lives as
        // long as this object, and waking it is the one call libcurl allows from any thread.
        cancelled.store (true);

        if (multi != nullptr)
            curl_multi_wakeup (multi);
    }

private:
    bool configure()
    {
        // The same User-Agent JUCE's web stream sends on this platform.
        const auto* version = curl_version_info (CURLVERSION_NOW);
        userAgent = std::string ("curl/") + (version != nullptr ? version->version : "");

        return curl_easy_setopt (easy, CURLOPT_URL, address.c_str()) == CURLE_OK
            && curl_easy_setopt (easy, CURLOPT_HTTPGET, 1L) == CURLE_OK
            && curl_easy_setopt (easy, CURLOPT_PROTOCOLS_STR, allowedProtocols) == CURLE_OK
            && curl_easy_setopt (easy, CURLOPT_REDIR_PROTOCOLS_STR, allowedProtocols) == CURLE_OK
            && curl_easy_setopt (easy, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK
            && curl_easy_setopt (easy, CURLOPT_MAXREDIRS, maxRedirects) == CURLE_OK
            && curl_easy_setopt (easy, CURLOPT_USERAGENT, userAgent.c_str()) == CURLE_OK
            && curl_easy_setopt (easy, CURLOPT_NOSIGNAL, 1L) == CURLE_OK
            && curl_easy_setopt (easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long> (versionFileConnectionTimeoutMs)) == CURLE_OK
            && curl_easy_setopt (easy, CURLOPT_LOW_SPEED_LIMIT, stalledBytesPerSecond) == CURLE_OK
            && curl_easy_setopt (easy, CURLOPT_LOW_SPEED_TIME, stalledTransferSeconds) == CURLE_OK
            && curl_easy_setopt (easy, CURLOPT_TIMEOUT_MS, maxTransferMs) == CURLE_OK
            && curl_easy_setopt (easy, CURLOPT_WRITEFUNCTION, receive) == CURLE_OK
            && curl_easy_setopt (easy, CURLOPT_WRITEDATA, this) == CURLE_OK;
    }

    /** Drives the transfer until it ends; true when it ended without an error. */
    bool transferCompletes()
    {
        while (! cancelled.load())
        {
            int stillRunning = 0;

            if (curl_multi_perform (multi, &stillRunning) != CURLM_OK)
                return false;

            if (stillRunning == 0)
                return endedWithoutError();

            if (curl_multi_poll (multi, nullptr, 0, maxSocketWaitMs, nullptr) != CURLM_OK)
                return false;
        }

        return false;
    }

    bool endedWithoutError()
    {
        int messagesLeft = 0;

        while (const auto* message = curl_multi_info_read (multi, &messagesLeft))
            if (message->msg == CURLMSG_DONE && message->easy_handle == easy)
                return message->data.result == CURLE_OK;

        return false;
    }

    static size_t receive (char* data, size_t size, size_t count, void* context)
    {
        auto& self = *static_cast<Transfer*> (context);
        const auto bytes = size * count;

        // Anything but the byte count fails the transfer: too large to be a version file.
        if (self.body.size() + bytes > static_cast<size_t> (maxVersionFileBytes))
            return 0;

        self.body.append (data, bytes);
        return bytes;
    }

    const std::string address;
    std::string userAgent;
    std::string body;
    CURLM* const multi;
    CURL* const easy;
    bool isAdded = false;
    std::atomic<bool> cancelled { false };
};

#else

class VersionFileRequest::Transfer
{
public:
    explicit Transfer (const juce::URL& location)
        : stream (location, false)
    {
        stream.withConnectionTimeout (versionFileConnectionTimeoutMs);
    }

    juce::String download()
    {
        if (cancelled.load() || ! stream.connect (nullptr))
            return {};

        juce::MemoryBlock body;
        std::array<char, 4096> chunk {};

        while (! cancelled.load())
        {
            const auto bytesRead = stream.read (chunk.data(), static_cast<int> (chunk.size()));

            if (bytesRead <= 0)
                break;

            if (body.getSize() + static_cast<size_t> (bytesRead) > static_cast<size_t> (maxVersionFileBytes))
                return {};

            body.append (chunk.data(), static_cast<size_t> (bytesRead));
        }

        // A transfer that broke off (a timeout, a reset, a cancel) is a failed download, not a
        // shorter file.
        if (cancelled.load() || stream.isError())
            return {};

        return decodeVersionFile (body.getData(), body.getSize());
    }

    void cancel() noexcept
    {
        cancelled.store (true);
        stream.cancel();
    }

private:
    juce::WebInputStream stream;
    std::atomic<bool> cancelled { false };
};

#endif

VersionFileRequest::VersionFileRequest (const juce::URL& versionFileLocation)
    : transfer (std::make_unique<Transfer> (versionFileLocation))
{
}

VersionFileRequest::~VersionFileRequest() = default;

juce::String VersionFileRequest::download()
{
    return transfer->download();
}

void VersionFileRequest::cancel() noexcept
{
    transfer->cancel();
}
} // namespace tidewell
