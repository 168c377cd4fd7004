// The LV2 bundle's entry point. The framework's LV2 client is compiled with its entry point
// renamed (cmake/Lv2Bundle.cmake); this one hands out the same descriptor with one change:
// state handed back by the host passes the check of FrameworkStateText.h before it reaches
// the framework's state reader. Everything else, the UI included, is the framework's.
#include "plugin/lv2/FrameworkStateText.h"

#include <lv2/core/lv2.h>
#include <lv2/state/state.h>

#include <cstring>

extern "C" const LV2_Descriptor* tidewellFrameworkLv2Descriptor (uint32_t index);

namespace
{
const LV2_Descriptor& frameworkDescriptor() { return *tidewellFrameworkLv2Descriptor (0); }

const LV2_State_Interface& frameworkState()
{
    return *static_cast<const LV2_State_Interface*> (frameworkDescriptor().extension_data (LV2_STATE__interface));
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

    if (value != nullptr && ! tidewell::lv2::isSafeForFrameworkStateReader (value, *size))
        return nullptr; // as if the host had stored nothing: the plug-in keeps its settings

    return value;
}

LV2_State_Status restoreChecked (LV2_Handle instance,
                                 LV2_State_Retrieve_Function retrieve,
                                 LV2_State_Handle handle,
                                 uint32_t flags,
                                 const LV2_Feature* const* features)
{
    CheckedRetrieve host { retrieve, handle };
    return frameworkState().restore (instance, retrieveChecked, &host, flags, features);
}

const void* extensionData (const char* uri)
{
    if (std::strcmp (uri, LV2_STATE__interface) == 0)
    {
        static const LV2_State_Interface checkedState { frameworkState().save, restoreChecked };
        return &checkedState;
    }

    return frameworkDescriptor().extension_data (uri);
}
} // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    if (index != 0)
        return nullptr;

    static const LV2_Descriptor descriptor = [] {
        auto copy = frameworkDescriptor();
        copy.extension_data = extensionData;
        return copy;
    }();

    return &descriptor;
}
