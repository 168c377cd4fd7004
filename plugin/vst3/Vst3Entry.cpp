// The VST3 bundle's entry point. The framework's VST3 client is compiled with its entry point
// renamed (cmake/Vst3Bundle.cmake); this one hands out the framework's factory inside a
// wrapper that passes every call through and differs in three things: on Linux it keeps its own
// hold on the run loop the host gives the factory, and when the host lets the factory go it
// hands that hold to releaseAfterTheHostsCurrentPass instead of dropping it on the spot;
// the audio component it creates is handed out inside CheckedComponent, whose setState keeps
// a damaged project state from the framework's state reader and whose process hands the
// processor the host's project time before the framework clamps it; and the edit controllers it
// creates ask the host's restart after a component state, not from inside it
// (RestartAfterComponentState.h). Everything else, the plug-in's use of the run loop
// included, is the framework's.
#include "plugin/vst3/CheckedComponent.h"
#include "plugin/vst3/HostRunLoopRelease.h"
#include "plugin/vst3/OfferedInterface.h"
#include "plugin/vst3/RestartAfterComponentState.h"
#include "plugin/vst3/SelfDeletingReferences.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>

#include <cstring>

extern "C" Steinberg::IPluginFactory* PLUGIN_API tidewellFrameworkGetPluginFactory();

namespace
{
using namespace Steinberg;

class RunLoopKeepingFactory final : public IPluginFactory3
{
public:
    explicit RunLoopKeepingFactory (IPluginFactory* frameworkFactory)
    {
        // Takes over the reference the framework's entry point handed out.
        framework = owned (frameworkFactory);
        framework2 = FUnknownPtr<IPluginFactory2> (framework.get());
        framework3 = FUnknownPtr<IPluginFactory3> (framework.get());
    }

    tresult PLUGIN_API queryInterface (const TUID queriedIid, void** object) override
    {
        const auto offer = [this, object] (FUnknown* face) { return tidewell::vst3::offerInterface (*this, face, object); };

        if (FUnknownPrivate::iidEqual (queriedIid, IPluginFactory3::iid) && offer (framework3 != nullptr ? static_cast<IPluginFactory3*> (this) : nullptr))
            return kResultOk;

        if (FUnknownPrivate::iidEqual (queriedIid, IPluginFactory2::iid) && offer (framework2 != nullptr ? static_cast<IPluginFactory2*> (this) : nullptr))
            return kResultOk;

        if ((FUnknownPrivate::iidEqual (queriedIid, IPluginFactory::iid) || FUnknownPrivate::iidEqual (queriedIid, FUnknown::iid)) && offer (static_cast<IPluginFactory*> (this)))
            return kResultOk;

        *object = nullptr;
        return kNoInterface;
    }

    uint32 PLUGIN_API addRef() override { return references.add(); }
    uint32 PLUGIN_API release() override { return references.release (this); }

    tresult PLUGIN_API getFactoryInfo (PFactoryInfo* info) override { return framework->getFactoryInfo (info); }
    int32 PLUGIN_API countClasses() override { return framework->countClasses(); }
    tresult PLUGIN_API getClassInfo (int32 index, PClassInfo* info) override { return framework->getClassInfo (index, info); }
    tresult PLUGIN_API createInstance (FIDString classId, FIDString interfaceId, void** object) override
    {
        if (isAudioComponent (classId))
            return createCheckedComponent (classId, interfaceId, object);

        const auto result = framework->createInstance (classId, interfaceId, object);

        if (result != kResultOk || *object == nullptr || ! asksForTheControllerItself (interfaceId))
            return result;

        // Every interface derives from FUnknown alone, so the pointer handed out is one.
        auto created = owned (static_cast<FUnknown*> (*object));

        if (auto controller = FUnknownPtr<Vst::IEditController> (created.get()); controller != nullptr)
        {
            *object = tidewell::vst3::restartAfterComponentState (controller).take();
            return kResultOk;
        }

        *object = created.take();
        return kResultOk;
    }
    tresult PLUGIN_API getClassInfo2 (int32 index, PClassInfo2* info) override { return framework2->getClassInfo2 (index, info); }
    tresult PLUGIN_API getClassInfoUnicode (int32 index, PClassInfoW* info) override { return framework3->getClassInfoUnicode (index, info); }

    tresult PLUGIN_API setHostContext (FUnknown* context) override
    {
        hostRunLoop = FUnknownPtr<Linux::IRunLoop> (context);
        return framework3->setHostContext (context);
    }

private:
    friend class tidewell::vst3::SelfDeletingReferences<RunLoopKeepingFactory>;

    bool isAudioComponent (FIDString classId)
    {
        for (int32 i = 0; i < framework->countClasses(); ++i)
        {
            PClassInfo info {};

            if (framework->getClassInfo (i, &info) == kResultOk && std::memcmp (info.cid, classId, sizeof (TUID)) == 0)
                return std::strcmp (info.category, kVstAudioEffectClass) == 0;
        }

        return false;
    }

    tresult createCheckedComponent (FIDString classId, FIDString interfaceId, void** object)
    {
        void* component = nullptr;

        if (framework->createInstance (classId, Vst::IComponent::iid, &component) != kResultOk || component == nullptr)
            return framework->createInstance (classId, interfaceId, object);

        auto* checked = new tidewell::vst3::CheckedComponent (static_cast<Vst::IComponent*> (component));
        const auto result = checked->queryInterface (interfaceId, object);
        checked->release();
        return result;
    }

    /** The interfaces that the controller's wrapper answers itself; asked for any other, the
        host gets the framework's object as it is. */
    static bool asksForTheControllerItself (FIDString interfaceId)
    {
        return FUnknownPrivate::iidEqual (interfaceId, Vst::IEditController::iid) || FUnknownPrivate::iidEqual (interfaceId, IPluginBase::iid)
            || FUnknownPrivate::iidEqual (interfaceId, FUnknown::iid);
    }

    ~RunLoopKeepingFactory()
    {
        // The framework's factory and everything it holds go first; the run loop it was given
        // is still held here.
        framework3 = nullptr;
        framework2 = nullptr;
        framework = nullptr;
        tidewell::vst3::releaseAfterTheHostsCurrentPass (std::move (hostRunLoop));
    }

    IPtr<IPluginFactory> framework;
    IPtr<IPluginFactory2> framework2;
    IPtr<IPluginFactory3> framework3;
    IPtr<Linux::IRunLoop> hostRunLoop;
    tidewell::vst3::SelfDeletingReferences<RunLoopKeepingFactory> references;
};
} // namespace

extern "C" SMTG_EXPORT_SYMBOL IPluginFactory* PLUGIN_API GetPluginFactory()
{
    auto* frameworkFactory = tidewellFrameworkGetPluginFactory();
    return frameworkFactory != nullptr ? new RunLoopKeepingFactory (frameworkFactory) : nullptr;
}
