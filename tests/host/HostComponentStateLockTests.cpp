// A host that holds a lock of its own while it gives the edit controller the component's state
// (a preset load, in some hosts), and takes the same lock in restartComponent to re-read the
// parameters. The controller must not ask for the restart from inside setComponentState, where
// that lock would wait for ever; the restart still has to arrive, once setComponentState has
// returned. This host speaks the VST3 interfaces directly (no framework hosting between), so it
// can hold its lock exactly there: once with a run loop of its own, which the plug-in's
// messages then run through, and once without, where the plug-in runs its own message thread.
// The SDK's headers reach this program through the framework's hosting, as ordinary includes.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivsthostapplication.h>
#include <pluginterfaces/vst/ivstmessage.h>
#pragma GCC diagnostic pop

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace Steinberg;

namespace
{
constexpr auto restartWait = std::chrono::seconds (10);
constexpr int pumpStepMilliseconds = 5;

std::string moduleFile() { return std::string (TIDEWELL_VST3_BUNDLE) + "/Contents/x86_64-linux/Tidewell.so"; }

/** Objects this host owns for the whole test: their references are not counted. */
#define TIDEWELL_UNCOUNTED_REFERENCES              \
 uint32 PLUGIN_API addRef() override { return 1; } \
 uint32 PLUGIN_API release() override { return 1; }

template <typename Interface>
tresult answer (Interface* self, const TUID queried, void** object)
{
    if (FUnknownPrivate::iidEqual (queried, FUnknown::iid) || FUnknownPrivate::iidEqual (queried, Interface::iid))
    {
        *object = self;
        return kResultOk;
    }

    *object = nullptr;
    return kNoInterface;
}

/** The host's message loop: descriptors and timers the plug-in registers, served when pumped. */
class HostRunLoop final : public Linux::IRunLoop
{
public:
    tresult PLUGIN_API registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd) override
    {
        handlers.push_back ({ handler, fd });
        return kResultTrue;
    }

    tresult PLUGIN_API unregisterEventHandler (Linux::IEventHandler* handler) override
    {
        std::erase_if (handlers, [handler] (const auto& entry) { return entry.handler == handler; });
        return kResultTrue;
    }

    tresult PLUGIN_API registerTimer (Linux::ITimerHandler* handler, Linux::TimerInterval) override
    {
        timers.push_back (handler);
        return kResultTrue;
    }

    tresult PLUGIN_API unregisterTimer (Linux::ITimerHandler* handler) override
    {
        std::erase (timers, handler);
        return kResultTrue;
    }

    /** One pass: every timer, then every descriptor readable as the pass begins. */
    void pump()
    {
        for (auto* timer : std::vector (timers))
            if (std::find (timers.begin(), timers.end(), timer) != timers.end())
                timer->onTimer();

        std::vector<pollfd> polled;

        for (const auto& entry : handlers)
            polled.push_back ({ entry.fd, POLLIN, 0 });

        if (poll (polled.data(), polled.size(), pumpStepMilliseconds) <= 0)
            return;

        const auto due = handlers;

        for (std::size_t i = 0; i < polled.size(); ++i)
            if ((polled[i].revents & POLLIN) != 0 && std::find (handlers.begin(), handlers.end(), due[i]) != handlers.end())
                due[i].handler->onFDIsSet (due[i].fd);
    }

    bool isIdle() const { return handlers.empty() && timers.empty(); }

    tresult PLUGIN_API queryInterface (const TUID queried, void** object) override { return answer<Linux::IRunLoop> (this, queried, object); }
    TIDEWELL_UNCOUNTED_REFERENCES

private:
    struct Handler
    {
        Linux::IEventHandler* handler;
        Linux::FileDescriptor fd;
        bool operator== (const Handler&) const = default;
    };

    std::vector<Handler> handlers;
    std::vector<Linux::ITimerHandler*> timers;
};

class HostApplication final : public Vst::IHostApplication
{
public:
    explicit HostApplication (HostRunLoop* loop) : runLoop (loop) {}

    tresult PLUGIN_API getName (Vst::String128 name) override
    {
        std::fill_n (name, 128, Vst::TChar {});
        const char* text = "Lock-holding host";
        std::copy (text, text + std::strlen (text), name);
        return kResultOk;
    }

    tresult PLUGIN_API createInstance (TUID, TUID, void** object) override
    {
        *object = nullptr;
        return kResultFalse;
    }

    tresult PLUGIN_API queryInterface (const TUID queried, void** object) override
    {
        if (runLoop != nullptr && FUnknownPrivate::iidEqual (queried, Linux::IRunLoop::iid))
            return runLoop->queryInterface (queried, object);

        return answer<Vst::IHostApplication> (this, queried, object);
    }

    TIDEWELL_UNCOUNTED_REFERENCES

private:
    HostRunLoop* runLoop;
};

/** The host's lock, held around setComponentState and taken by every restart. */
class LockingComponentHandler final : public Vst::IComponentHandler
{
public:
    template <typename Call>
    void holdingTheLock (Call&& call)
    {
        const std::scoped_lock lock (hostLock);
        holder = std::this_thread::get_id();
        call();
        holder = std::thread::id();
    }

    tresult PLUGIN_API restartComponent (int32 flags) override
    {
        // Taking the lock again on the thread that holds it is where such a host stops.
        if (holder.load() == std::this_thread::get_id())
        {
            ++restartsInsideTheLock;
            return kResultFalse;
        }

        const std::scoped_lock lock (hostLock);
        const std::scoped_lock record (restartMutex);
        restartFlags |= flags;
        restartArrived.notify_all();
        return kResultOk;
    }

    bool waitForRestart (int32 flags, HostRunLoop* runLoop)
    {
        const auto deadline = std::chrono::steady_clock::now() + restartWait;

        while (std::chrono::steady_clock::now() < deadline)
        {
            if (runLoop != nullptr)
                runLoop->pump();

            std::unique_lock lock (restartMutex);

            if (restartArrived.wait_for (lock, std::chrono::milliseconds (pumpStepMilliseconds), [&] { return (restartFlags & flags) == flags; }))
                return true;
        }

        return false;
    }

    int restartsInsideTheLock = 0;

    tresult PLUGIN_API beginEdit (Vst::ParamID) override { return kResultOk; }
    tresult PLUGIN_API performEdit (Vst::ParamID, Vst::ParamValue) override { return kResultOk; }
    tresult PLUGIN_API endEdit (Vst::ParamID) override { return kResultOk; }
    tresult PLUGIN_API queryInterface (const TUID queried, void** object) override { return answer<Vst::IComponentHandler> (this, queried, object); }
    TIDEWELL_UNCOUNTED_REFERENCES

private:
    std::mutex hostLock;
    std::atomic<std::thread::id> holder;
    std::mutex restartMutex;
    std::condition_variable restartArrived;
    int32 restartFlags = 0;
};

/** A component state: the bytes are the plug-in's business, and this host hands it none. */
class EmptyStream final : public IBStream
{
public:
    tresult PLUGIN_API read (void*, int32, int32* numBytesRead) override
    {
        if (numBytesRead != nullptr)
            *numBytesRead = 0;
        return kResultFalse;
    }

    tresult PLUGIN_API write (void*, int32, int32*) override { return kResultFalse; }
    tresult PLUGIN_API seek (int64, int32, int64* result) override
    {
        if (result != nullptr)
            *result = 0;
        return kResultOk;
    }
    tresult PLUGIN_API tell (int64* position) override
    {
        *position = 0;
        return kResultOk;
    }
    tresult PLUGIN_API queryInterface (const TUID queried, void** object) override { return answer<IBStream> (this, queried, object); }
    TIDEWELL_UNCOUNTED_REFERENCES
};

struct HostKind
{
    const char* name;
    bool givesARunLoop;
};

class ComponentStateUnderTheHostsLock : public testing::TestWithParam<HostKind>
{
};
} // namespace

TEST_P (ComponentStateUnderTheHostsLock, RestartArrivesAfterTheStateWithoutDeadlock)
{
    auto* module = dlopen (moduleFile().c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE (module, nullptr) << dlerror();

    using Entry = bool (*) (void*);
    using Exit = bool (*)();
    using GetFactory = IPluginFactory* (*) ();
    const auto moduleEntry = reinterpret_cast<Entry> (dlsym (module, "ModuleEntry"));
    const auto moduleExit = reinterpret_cast<Exit> (dlsym (module, "ModuleExit"));
    const auto getFactory = reinterpret_cast<GetFactory> (dlsym (module, "GetPluginFactory"));
    ASSERT_TRUE (moduleEntry != nullptr && moduleExit != nullptr && getFactory != nullptr);
    ASSERT_TRUE (moduleEntry (module));

    HostRunLoop runLoop;
    auto* hostRunLoop = GetParam().givesARunLoop ? &runLoop : nullptr;
    HostApplication host (hostRunLoop);
    LockingComponentHandler handler;

    auto* factory = getFactory();
    ASSERT_NE (factory, nullptr);

    if (auto* factory3 = FUnknownPtr<IPluginFactory3> (factory).getInterface())
        factory3->setHostContext (&host);

    Vst::IComponent* component = nullptr;
    Vst::IEditController* controller = nullptr;

    for (int32 i = 0; i < factory->countClasses(); ++i)
    {
        PClassInfo info {};
        factory->getClassInfo (i, &info);

        if (std::string (info.category) == "Audio Module Class")
            factory->createInstance (info.cid, Vst::IComponent::iid, reinterpret_cast<void**> (&component));

        if (std::string (info.category) == "Component Controller Class")
            factory->createInstance (info.cid, Vst::IEditController::iid, reinterpret_cast<void**> (&controller));
    }

    ASSERT_NE (component, nullptr);
    ASSERT_NE (controller, nullptr);
    ASSERT_EQ (component->initialize (&host), kResultOk);
    ASSERT_EQ (controller->initialize (&host), kResultOk);

    // Joined as hosts join them, each through the other's connection point.
    FUnknownPtr<Vst::IConnectionPoint> componentPoint (component), controllerPoint (controller);
    ASSERT_TRUE (componentPoint != nullptr && controllerPoint != nullptr);
    componentPoint->connect (controllerPoint);
    controllerPoint->connect (componentPoint);
    controller->setComponentHandler (&handler);

    EmptyStream state;
    handler.holdingTheLock ([&] { controller->setComponentState (&state); });

    EXPECT_EQ (handler.restartsInsideTheLock, 0);
    EXPECT_TRUE (handler.waitForRestart (Vst::kParamValuesChanged, hostRunLoop));

    controller->setComponentHandler (nullptr);
    componentPoint->disconnect (controllerPoint);
    controllerPoint->disconnect (componentPoint);
    componentPoint = nullptr;
    controllerPoint = nullptr;
    controller->terminate();
    component->terminate();
    controller->release();
    component->release();
    factory->release();

    // The plug-in lets go of the host's run loop over a pass or two of it.
    for (auto passes = 0; hostRunLoop != nullptr && ! hostRunLoop->isIdle() && passes < 1000; ++passes)
        hostRunLoop->pump();

    moduleExit();
    dlclose (module);
}

INSTANTIATE_TEST_SUITE_P (Hosts,
                          ComponentStateUnderTheHostsLock,
                          testing::Values (HostKind { "WithItsOwnRunLoop", true }, HostKind { "WithoutARunLoop", false }),
                          [] (const auto& test) { return std::string (test.param.name); });
