#pragma once

#include <pluginterfaces/base/funknown.h>
#include <pluginterfaces/vst/ivstcomponent.h>

#include <atomic>

namespace tidewell::vst3
{
/** The framework's audio component as the host sees it, with one change: a state handed to
    setState passes the check of FrameworkPrivateData.h first, and one that fails it is
    refused (kResultFalse) and changes nothing, as a damaged state does in the plug-in's own
    reader. Every other call goes straight through; asked for any other interface, it hands
    out the framework component's own. */
class CheckedComponent final : public Steinberg::Vst::IComponent
{
public:
    explicit CheckedComponent (Steinberg::Vst::IComponent* frameworkComponent);

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID queriedIid, void** object) override;
    Steinberg::uint32 PLUGIN_API addRef() override;
    Steinberg::uint32 PLUGIN_API release() override;

    Steinberg::tresult PLUGIN_API initialize (Steinberg::FUnknown* context) override;
    Steinberg::tresult PLUGIN_API terminate() override;

    Steinberg::tresult PLUGIN_API getControllerClassId (Steinberg::TUID classId) override;
    Steinberg::tresult PLUGIN_API setIoMode (Steinberg::Vst::IoMode mode) override;
    Steinberg::int32 PLUGIN_API getBusCount (Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir) override;
    Steinberg::tresult PLUGIN_API getBusInfo (Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir, Steinberg::int32 index,
                                              Steinberg::Vst::BusInfo& bus) override;
    Steinberg::tresult PLUGIN_API getRoutingInfo (Steinberg::Vst::RoutingInfo& inInfo, Steinberg::Vst::RoutingInfo& outInfo) override;
    Steinberg::tresult PLUGIN_API activateBus (Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir, Steinberg::int32 index,
                                               Steinberg::TBool state) override;
    Steinberg::tresult PLUGIN_API setActive (Steinberg::TBool state) override;
    Steinberg::tresult PLUGIN_API setState (Steinberg::IBStream* state) override;
    Steinberg::tresult PLUGIN_API getState (Steinberg::IBStream* state) override;

private:
    ~CheckedComponent();

    Steinberg::IPtr<Steinberg::Vst::IComponent> framework;
    std::atomic<Steinberg::uint32> references { 1 };
};
} // namespace tidewell::vst3
