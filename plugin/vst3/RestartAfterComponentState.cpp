/*
 * Puts a wrapper around the framework's edit controller and a handler of its own between that
 * controller and the host, so that restarts asked during setComponentState can be held back. The
 * controller wrapper raises a depth count on the handler around the framework's setComponentState;
 * while it is above zero, the handler merges restart flags and posts one delivery to the message
 * thread. That delivery looks up the host's handler afresh, so detaching in between silences it.
 * The host pointer is shared under a mutex, the depth, flags and delivery mark as atomics.
 */
#include "plugin/vst3/RestartAfterComponentState.h"

#include "plugin/vst3/MessageThreadCall.h"
#include "plugin/vst3/OfferedInterface.h"
#include "plugin/vst3/SelfDeletingReferences.h"

#include <atomic>
#include <mutex>
#include <utility>

namespace tidewell::vst3
{
namespace
{
using namespace Steinberg;

/** Stands between the framework's controller and the host's component handler: passes every
    call on, except a restart asked while the host is inside setComponentState, which it
    gathers and asks on the next message-thread pass. */
class DeferringComponentHandler final : public Vst::IComponentHandler
{
public:
    // Null detaches the host: edits and direct restarts then answer kResultFalse, and a delivery
    // already posted does nothing.
    void attach (IPtr<Vst::IComponentHandler> hostHandler)
    {
        const std::scoped_lock lock (hostMutex);
        host = std::move (hostHandler);
    }

    /** While the host is in setComponentState, restarts wait for the next pass. */
    void beginComponentState() noexcept { ++componentStateDepth; }
    void endComponentState() noexcept { --componentStateDepth; }

    tresult PLUGIN_API beginEdit (Vst::ParamID id) override
    {
        const auto handler = currentHost();
        return handler != nullptr ? handler->beginEdit (id) : kResultFalse;
    }

    tresult PLUGIN_API performEdit (Vst::ParamID id, Vst::ParamValue valueNormalized) override
    {
        const auto handler = currentHost();
        return handler != nullptr ? handler->performEdit (id, valueNormalized) : kResultFalse;
    }

    tresult PLUGIN_API endEdit (Vst::ParamID id) override
    {
        const auto handler = currentHost();
        return handler != nullptr ? handler->endEdit (id) : kResultFalse;
    }

    tresult PLUGIN_API restartComponent (int32 flags) override
    {
        // Outside setComponentState the host is asked at once and its own answer goes back to the
        // framework.
        if (componentStateDepth.load() == 0)
        {
            const auto handler = currentHost();
            return handler != nullptr ? handler->restartComponent (flags) : kResultFalse;
        }

        // Merged before the delivery is scheduled, so the delivery finds them. Flags 4 and then 8
        // reach the host as one restart with 12.
        pendingFlags.fetch_or (flags);

        // Only the caller that turns the mark from false to true posts a call; later ones just add
        // flags. The captured pointer holds a reference, so this object outlives the wait even if
        // the controller is gone.
        if (! deliveryScheduled.exchange (true))
            callOnNextMessageThreadPass ([self = IPtr<DeferringComponentHandler> (this)] { self->deliverPendingRestart(); });

        // The host has not been asked yet, so this only says that the request was taken.
        return kResultOk;
    }

    tresult PLUGIN_API queryInterface (const TUID queriedIid, void** object) override
    {
        if ((FUnknownPrivate::iidEqual (queriedIid, FUnknown::iid) || FUnknownPrivate::iidEqual (queriedIid, Vst::IComponentHandler::iid))
            && offerInterface (*this, static_cast<Vst::IComponentHandler*> (this), object))
            return kResultOk;

        // The host's other handler interfaces (dirty state, editor requests, context menus)
        // go to the host's own objects.
        if (const auto handler = currentHost(); handler != nullptr)
            return handler->queryInterface (queriedIid, object);

        *object = nullptr;
        return kNoInterface;
    }

    uint32 PLUGIN_API addRef() override { return references.add(); }
    uint32 PLUGIN_API release() override { return references.release (this); }

private:
    friend class SelfDeletingReferences<DeferringComponentHandler>;
    ~DeferringComponentHandler() = default;

    // Returns a counted copy, which keeps the host's handler alive during a call even if attach
    // replaces it meanwhile. With the mutex already released, the host may call back into attach
    // without a deadlock.
    IPtr<Vst::IComponentHandler> currentHost()
    {
        const std::scoped_lock lock (hostMutex);
        return host;
    }

    void deliverPendingRestart()
    {
        // The mark is cleared before the flags are taken. A restart arriving between the two steps
        // posts another delivery, which at worst finds 0 and does nothing; in the opposite order
        // its flags could stay behind with no delivery posted.
        deliveryScheduled = false;
        const auto flags = pendingFlags.exchange (0);

        // A host that let go of the controller meanwhile hears nothing more.
        if (const auto handler = currentHost(); handler != nullptr && flags != 0)
            handler->restartComponent (flags);
    }

    std::mutex hostMutex;
    IPtr<Vst::IComponentHandler> host; // guarded by hostMutex; the call itself runs outside it
    // A count, not a flag, so overlapping calls defer until the last one ends: going 0, 1, 2, 1
    // still defers, and back at 0 restarts pass straight through.
    std::atomic<int> componentStateDepth { 0 };
    std::atomic<int32> pendingFlags { 0 };
    std::atomic<bool> deliveryScheduled { false };
    SelfDeletingReferences<DeferringComponentHandler> references;
};

// Of the IEditController methods, only setComponentState, setComponentHandler and terminate do
// more than forward to the framework's controller.
class ControllerWithDeferredRestart final : public Vst::IEditController
{
public:
    explicit ControllerWithDeferredRestart (IPtr<Vst::IEditController> frameworkController)
        : framework (std::move (frameworkController))
    {
    }

    tresult PLUGIN_API setComponentState (IBStream* state) override
    {
        // The count covers just the framework's call and drops before the host gets the result, so
        // a restart asked later is not held back.
        handler->beginComponentState();
        const auto result = framework->setComponentState (state);
        handler->endComponentState();
        return result;
    }

    tresult PLUGIN_API setComponentHandler (Vst::IComponentHandler* hostHandler) override
    {
        // Attached first, so that a restart or edit the framework asks for while taking the
        // handler already reaches the host. A null from the host is passed on as null, so the
        // framework sees that there is no handler.
        handler->attach (hostHandler);
        return framework->setComponentHandler (hostHandler != nullptr ? handler.get() : nullptr);
    }

    tresult PLUGIN_API terminate() override
    {
        // Detached before the framework shuts down, so neither a call made during its terminate
        // nor a delivery still queued reaches the host's handler.
        handler->attach (nullptr);
        return framework->terminate();
    }

    tresult PLUGIN_API initialize (FUnknown* context) override { return framework->initialize (context); }
    tresult PLUGIN_API setState (IBStream* state) override { return framework->setState (state); }
    tresult PLUGIN_API getState (IBStream* state) override { return framework->getState (state); }
    int32 PLUGIN_API getParameterCount() override { return framework->getParameterCount(); }
    tresult PLUGIN_API getParameterInfo (int32 index, Vst::ParameterInfo& info) override { return framework->getParameterInfo (index, info); }

    tresult PLUGIN_API getParamStringByValue (Vst::ParamID id, Vst::ParamValue valueNormalized, Vst::String128 string) override
    {
        return framework->getParamStringByValue (id, valueNormalized, string);
    }

    tresult PLUGIN_API getParamValueByString (Vst::ParamID id, Vst::TChar* string, Vst::ParamValue& valueNormalized) override
    {
        return framework->getParamValueByString (id, string, valueNormalized);
    }

    Vst::ParamValue PLUGIN_API normalizedParamToPlain (Vst::ParamID id, Vst::ParamValue valueNormalized) override
    {
        return framework->normalizedParamToPlain (id, valueNormalized);
    }

    Vst::ParamValue PLUGIN_API plainParamToNormalized (Vst::ParamID id, Vst::ParamValue plainValue) override
    {
        return framework->plainParamToNormalized (id, plainValue);
    }

    Vst::ParamValue PLUGIN_API getParamNormalized (Vst::ParamID id) override { return framework->getParamNormalized (id); }
    tresult PLUGIN_API setParamNormalized (Vst::ParamID id, Vst::ParamValue value) override { return framework->setParamNormalized (id, value); }
    IPlugView* PLUGIN_API createView (FIDString name) override { return framework->createView (name); }

    tresult PLUGIN_API queryInterface (const TUID queriedIid, void** object) override
    {
        // These three are answered here, since the framework's own pointer would let the host call
        // setComponentState past the wrapper. The interfaces form a single inheritance chain, so
        // one pointer serves all three.
        if ((FUnknownPrivate::iidEqual (queriedIid, FUnknown::iid) || FUnknownPrivate::iidEqual (queriedIid, IPluginBase::iid)
             || FUnknownPrivate::iidEqual (queriedIid, Vst::IEditController::iid))
            && offerInterface (*this, static_cast<Vst::IEditController*> (this), object))
            return kResultOk;

        // The connection to the component, the units, MIDI mapping and the rest are the
        // framework's objects, as the host would see them without this wrapper.
        return framework->queryInterface (queriedIid, object);
    }

    uint32 PLUGIN_API addRef() override { return references.add(); }
    uint32 PLUGIN_API release() override { return references.release (this); }

private:
    friend class SelfDeletingReferences<ControllerWithDeferredRestart>;
    // The handler can outlive this object, for instance through a queued delivery's reference, so
    // it must let go of the host here.
    ~ControllerWithDeferredRestart() { handler->attach (nullptr); }

    IPtr<Vst::IEditController> framework;
    // The new object starts with a count of 1, which owned takes over without adding another.
    IPtr<DeferringComponentHandler> handler = owned (new DeferringComponentHandler);
    SelfDeletingReferences<ControllerWithDeferredRestart> references;
};
} // namespace

IPtr<Vst::IEditController> restartAfterComponentState (IPtr<Vst::IEditController> frameworkController)
{
    // Null in gives null out, so the wrapper's methods can use the framework pointer unchecked.
    if (frameworkController == nullptr)
        return nullptr;

    return owned (static_cast<Vst::IEditController*> (new ControllerWithDeferredRestart (std::move (frameworkController))));
}
} // namespace tidewell::vst3
