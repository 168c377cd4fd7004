#include "plugin/vst3/HostRunLoopRelease.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <utility>

// The framework's VST3 client defines the identifiers of the run-loop interfaces it uses; this
// one it does not use.
namespace Steinberg::Linux
{
DEF_CLASS_IID (ITimerHandler)
}

namespace tidewell::vst3
{
namespace
{
using namespace Steinberg;

/** One held run loop on its way out: first a descriptor of its own, ready at once, which the
    host can only serve in a pass after the current one (a pass serves the descriptors that
    were ready as it began); then, from that callback, a timer; from the timer, the release.
    The release never runs inside the run loop's descriptor callback, which goes on reading
    its own tables after calling us. Deletes itself after the release. */
class PendingRelease final : public Linux::IEventHandler, public Linux::ITimerHandler
{
public:
    explicit PendingRelease (IPtr<Linux::IRunLoop> loop) : runLoop (std::move (loop)) {}

    void start()
    {
        doorbellRegistered = doorbell >= 0 && runLoop->registerEventHandler (this, doorbell) == kResultTrue;

        if (doorbellRegistered)
        {
            eventfd_write (doorbell, 1);
            return;
        }

        // Without a descriptor of its own, a timer alone still waits for the host's
        // message queue, which a host usually serves after the callback in progress.
        startTimer();
    }

    void PLUGIN_API onFDIsSet (Linux::FileDescriptor) override
    {
        eventfd_t count = 0;
        eventfd_read (doorbell, &count);
        startTimer();
    }

    void PLUGIN_API onTimer() override
    {
        runLoop->unregisterTimer (this);

        if (doorbellRegistered)
            runLoop->unregisterEventHandler (this);

        if (doorbell >= 0)
            close (doorbell);

        runLoop = nullptr; // may free the host's run loop, timer and tables: nothing of it is used after this
        delete this;
    }

    tresult PLUGIN_API queryInterface (const TUID queriedIid, void** object) override
    {
        if (FUnknownPrivate::iidEqual (queriedIid, FUnknown::iid) || FUnknownPrivate::iidEqual (queriedIid, Linux::IEventHandler::iid))
        {
            addRef();
            *object = static_cast<Linux::IEventHandler*> (this);
            return kResultOk;
        }

        if (FUnknownPrivate::iidEqual (queriedIid, Linux::ITimerHandler::iid))
        {
            addRef();
            *object = static_cast<Linux::ITimerHandler*> (this);
            return kResultOk;
        }

        *object = nullptr;
        return kNoInterface;
    }

    // The host holds these handlers by plain pointer; this object's life is its own.
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

private:
    ~PendingRelease() = default;

    void startTimer()
    {
        if (timerStarted)
            return;

        timerStarted = true;
        runLoop->registerTimer (this, shortestTimerMs);
    }

    static constexpr Linux::TimerInterval shortestTimerMs = 1;

    IPtr<Linux::IRunLoop> runLoop;
    const int doorbell = eventfd (0, EFD_CLOEXEC | EFD_NONBLOCK);
    bool doorbellRegistered = false;
    bool timerStarted = false;
};
} // namespace

void releaseAfterTheHostsCurrentPass (IPtr<Linux::IRunLoop> runLoop)
{
    if (runLoop != nullptr)
        (new PendingRelease (std::move (runLoop)))->start();
}
} // namespace tidewell::vst3
