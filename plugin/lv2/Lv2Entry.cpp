// The LV2 bundle's entry points. The framework's LV2 client is compiled with its entry points
// renamed (cmake/Lv2Bundle.cmake); these hand out the same descriptors with a few changes,
// each in a file of its own:
// - state handed back by the host passes the check of FrameworkStateText.h before it reaches
//   the framework's state reader;
// - every time:Position the host sends carries the beat position the framework reads
//   (PositionCompletion.h);
// - the plug-in tells the host every parameter's value after instantiation, a restore and a
//   patch:Get (ParameterAnnouncement.h);
// - the host's deactivate and activate reach the processor (ProcessorAccess.h).
// The host holds an instance of this file's own, which holds the framework's; the UI, which
// reaches the instance through instance-access, is handed the framework's.
#include "plugin/lv2/FrameworkStateText.h"
#include "plugin/lv2/ParameterAnnouncement.h"
#include "plugin/lv2/PositionCompletion.h"
#include "plugin/lv2/ProcessorAccess.h"

#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

extern "C" const LV2_Descriptor* tidewellFrameworkLv2Descriptor (uint32_t index);
extern "C" const LV2UI_Descriptor* tidewellFrameworkLv2UiDescriptor (uint32_t index);

namespace
{
using namespace tidewell::lv2;

// The framework numbers the ports: the audio inputs and outputs (two each), then its control
// input and notify output.
constexpr uint32_t controlInputPort = 4;
constexpr uint32_t notifyOutputPort = 5;

// Room for the control sequence with its positions completed, when the host does not say how
// large its sequences are; a larger one passes as it comes.
constexpr std::size_t defaultSequenceBytes = 65536;

const LV2_Descriptor& frameworkDescriptor() { return *tidewellFrameworkLv2Descriptor (0); }

const LV2_State_Interface& frameworkState()
{
    return *static_cast<const LV2_State_Interface*> (frameworkDescriptor().extension_data (LV2_STATE__interface));
}

template <typename Data>
Data featureData (const LV2_Feature* const* features, const char* uri)
{
    for (auto* const* feature = features; feature != nullptr && *feature != nullptr; ++feature)
        if (std::strcmp ((*feature)->URI, uri) == 0)
            return static_cast<Data> ((*feature)->data);

    return nullptr;
}

/** The host's bounds on its atom sequences, if it gives them. */
std::optional<std::size_t> sequenceBytes (const LV2_Feature* const* features, const LV2_URID_Map& map)
{
    const auto* options = featureData<const LV2_Options_Option*> (features, LV2_OPTIONS__options);
    const auto key = map.map (map.handle, LV2_BUF_SIZE__sequenceSize);
    const auto intType = map.map (map.handle, LV2_ATOM__Int);

    for (auto* option = options; option != nullptr && option->key != 0; ++option)
        if (option->key == key && option->type == intType && option->size == sizeof (int32_t) && option->value != nullptr)
            if (const auto bytes = *static_cast<const int32_t*> (option->value); bytes > 0)
                return static_cast<std::size_t> (bytes);

    return std::nullopt;
}

/** What the host holds: the framework's instance and what this file adds to it. */
struct Instance
{
    Instance (LV2_Handle frameworkInstance, std::unique_ptr<ProcessorAccess> access, const LV2_URID_Map& map, double sampleRateHz, std::size_t controlBytes)
        : framework (frameworkInstance), processor (std::move (access)), positions (map, sampleRateHz, controlBytes)
    {
        if (processor != nullptr)
            announcement.emplace (map, frameworkDescriptor().URI, *processor);
    }

    LV2_Handle framework;
    std::unique_ptr<ProcessorAccess> processor; // null if the framework made none we could catch
    PositionCompletion positions;
    std::optional<ParameterAnnouncement> announcement;
    const LV2_Atom_Sequence* hostControl = nullptr;
    LV2_Atom_Sequence* notify = nullptr;
    bool deactivated = false;
};

Instance& instanceOf (LV2_Handle handle) { return *static_cast<Instance*> (handle); }

LV2_Handle instantiate (const LV2_Descriptor*, double sampleRateHz, const char* bundlePath, const LV2_Feature* const* features)
{
    const auto* map = featureData<const LV2_URID_Map*> (features, LV2_URID__map);

    if (map == nullptr)
        return nullptr;

    ProcessorCatch processorCatch;
    auto* framework = frameworkDescriptor().instantiate (&frameworkDescriptor(), sampleRateHz, bundlePath, features);

    if (framework == nullptr)
        return nullptr;

    const auto controlBytes = std::max (defaultSequenceBytes, sequenceBytes (features, *map).value_or (0));
    return new Instance (framework, processorCatch.take(), *map, sampleRateHz, controlBytes);
}

void connectPort (LV2_Handle handle, uint32_t port, void* data)
{
    auto& instance = instanceOf (handle);

    if (port == controlInputPort)
        instance.hostControl = static_cast<const LV2_Atom_Sequence*> (data);
    else if (port == notifyOutputPort)
        instance.notify = static_cast<LV2_Atom_Sequence*> (data);

    frameworkDescriptor().connect_port (instance.framework, port, data);
}

void activate (LV2_Handle handle)
{
    auto& instance = instanceOf (handle);
    frameworkDescriptor().activate (instance.framework);

    // The first activate follows instantiation, where the framework prepared the processor.
    if (std::exchange (instance.deactivated, false) && instance.processor != nullptr)
        instance.processor->activate();
}

void run (LV2_Handle handle, uint32_t sampleCount)
{
    auto& instance = instanceOf (handle);

    // The framework reads the control port where it was connected last: the completed copy
    // this run, if there is one.
    const auto* control = instance.positions.complete (instance.hostControl);
    frameworkDescriptor().connect_port (instance.framework, controlInputPort, const_cast<LV2_Atom_Sequence*> (control));

    if (instance.announcement)
        instance.announcement->answerRequestsIn (instance.hostControl);

    // The host hands the notify port over with its capacity as the atom's size.
    const auto notifyCapacity = instance.notify != nullptr ? static_cast<uint32_t> (sizeof (LV2_Atom)) + instance.notify->atom.size : 0;
    frameworkDescriptor().run (instance.framework, sampleCount);

    if (instance.announcement)
        instance.announcement->writeInto (instance.notify, notifyCapacity);
}

void deactivate (LV2_Handle handle)
{
    auto& instance = instanceOf (handle);
    frameworkDescriptor().deactivate (instance.framework);
    instance.deactivated = true;

    if (instance.processor != nullptr)
        instance.processor->deactivate();
}

void cleanup (LV2_Handle handle)
{
    auto* instance = &instanceOf (handle);
    auto* framework = instance->framework;

    // What refers to the processor goes before the framework deletes it.
    delete instance;
    frameworkDescriptor().cleanup (framework);
}

struct CheckedRetrieve
{
    LV2_State_Retrieve_Function retrieve;
    LV2_State_Handle handle;
};

const void* retrieveChecked (LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags)
{
    const auto& host = *static_cast<CheckedRetrieve*> (handle);
    const void* value = host.retrieve (host.handle, key, size, type, flags);

    if (value != nullptr && ! isSafeForFrameworkStateReader (value, *size))
        return nullptr; // as if the host had stored nothing: the plug-in keeps its settings

    return value;
}

LV2_State_Status restoreChecked (LV2_Handle handle, LV2_State_Retrieve_Function retrieve, LV2_State_Handle host, uint32_t flags, const LV2_Feature* const* features)
{
    auto& instance = instanceOf (handle);
    CheckedRetrieve checked { retrieve, host };
    const auto status = frameworkState().restore (instance.framework, retrieveChecked, &checked, flags, features);

    // Whatever the restore changed, and whatever it left, the host hears every value.
    if (instance.announcement)
        instance.announcement->request();

    return status;
}

LV2_State_Status save (LV2_Handle handle, LV2_State_Store_Function store, LV2_State_Handle host, uint32_t flags, const LV2_Feature* const* features)
{
    return frameworkState().save (instanceOf (handle).framework, store, host, flags, features);
}

const void* extensionData (const char* uri)
{
    if (std::strcmp (uri, LV2_STATE__interface) == 0)
    {
        static const LV2_State_Interface checkedState { save, restoreChecked };
        return &checkedState;
    }

    return frameworkDescriptor().extension_data (uri);
}

const LV2UI_Descriptor& frameworkUiDescriptor() { return *tidewellFrameworkLv2UiDescriptor (0); }

LV2UI_Handle instantiateUi (const LV2UI_Descriptor*,
                            const char* pluginUri,
                            const char* bundlePath,
                            LV2UI_Write_Function writeFunction,
                            LV2UI_Controller controller,
                            LV2UI_Widget* widget,
                            const LV2_Feature* const* features)
{
    // The same features, with instance-access pointing at the framework's instance.
    std::vector<LV2_Feature> copies;
    std::vector<const LV2_Feature*> handed;

    for (auto* const* feature = features; feature != nullptr && *feature != nullptr; ++feature)
        copies.push_back (**feature);

    for (auto& copy : copies)
    {
        if (std::strcmp (copy.URI, LV2_INSTANCE_ACCESS_URI) == 0 && copy.data != nullptr)
            copy.data = instanceOf (copy.data).framework;

        handed.push_back (&copy);
    }

    handed.push_back (nullptr);
    return frameworkUiDescriptor().instantiate (&frameworkUiDescriptor(), pluginUri, bundlePath, writeFunction, controller, widget, handed.data());
}
} // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    if (index != 0)
        return nullptr;

    static const LV2_Descriptor descriptor { frameworkDescriptor().URI, instantiate, connectPort, activate, run, deactivate, cleanup, extensionData };
    return &descriptor;
}

extern "C" LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor (uint32_t index)
{
    if (index != 0 || tidewellFrameworkLv2UiDescriptor (0) == nullptr)
        return nullptr;

    static const LV2UI_Descriptor descriptor = [] {
        auto copy = frameworkUiDescriptor();
        copy.instantiate = instantiateUi;
        return copy;
    }();

    return &descriptor;
}
