#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace tidewell
{
/** How long the request may take to connect before it counts as failed. */
inline constexpr int versionFileConnectionTimeoutMs = 3000;

/** A version file larger than this is not read, so a hostile server cannot make the check
    hold more than this much of its answer in memory. */
inline constexpr int maxVersionFileBytes = 64 * 1024;

/** One plain GET of the version file: no extra headers, no body, redirects followed over
    HTTP(S) only, certificate verification left on.

    download() blocks its thread until the answer is complete or the request has failed;
    cancel(), from any other thread, makes it return at once. On Linux the request drives
    libcurl itself, because JUCE's curl stream only notices a cancel when its wait for the
    socket next times out, up to a second later, and a plug-in being removed cannot wait
    that long. Elsewhere JUCE's web stream cancels promptly and is used as it is. */
class VersionFileRequest
{
public:
    explicit VersionFileRequest (const juce::URL& versionFileLocation);
    ~VersionFileRequest();

    /** The response body, whatever the HTTP status. Empty when the request fails, breaks off,
        is cancelled or brings more than maxVersionFileBytes. Call it once. */
    juce::String download();

    /** Makes a download in progress return (empty) at once, and a later one return without
        connecting. Safe to call from any thread while the request exists. */
    void cancel() noexcept;

private:
    class Transfer;
    std::unique_ptr<Transfer> transfer;

    JUCE_DECLARE_NON_COPYABLE (VersionFileRequest)
};
} // namespace tidewell
