#include "plugin/UpdateCheck.h"

#include "foundation/PluginIdentity.h"
#include "plugin/TidewellAudioProcessor.h"
#include "preferences/PluginSettings.h"
#include "preferences/VersionFile.h"
#include "preferences/VersionFileRequest.h"

namespace tidewell
{
namespace
{
/** The user's choice as saved on disk: the process-wide settings object belongs to the
    message thread. */
bool userAllowsUpdateReports()
{
    return readCheckForUpdates (*readPluginSettingsOnDisk());
}
} // namespace

void runUpdateCheck (TidewellAudioProcessor& processor)
{
    juce::Thread::setCurrentThreadName (updateCheckThreadName());

    const auto processorAlive = processor.processorAlive;

    VersionFileRequest request (processor.versionFileUrl);

    {
        const std::scoped_lock lock (processor.updateCheckMutex);

        if (! processorAlive->load())
            return;

        processor.activeUpdateRequest = &request;
    }

    const auto body = request.download();

    {
        const std::scoped_lock lock (processor.updateCheckMutex);
        processor.activeUpdateRequest = nullptr;
    }

    // A failed, broken-off or cancelled download gives no body.
    if (! processorAlive->load() || body.isEmpty())
        return;

    // The setting decides whether the answer is used, not whether the request is made.
    if (! userAllowsUpdateReports())
        return;

    if (listsNewerRelease (body, versionString))
        processor.updateAvailableFlag = true;
}
} // namespace tidewell
