#pragma once

// The last step of a queryInterface that answers for itself: one more reference for the
// caller and the interface in *object. The wrappers in plugin/vst3/ all end their own
// answers this way.
#include <pluginterfaces/base/funknown.h>

namespace tidewell::vst3
{
/** When face is there, takes a reference on owner for the caller, puts face in *object
    and says true; without a face, leaves *object alone and says false. */
template <typename Owner>
bool offerInterface (Owner& owner, Steinberg::FUnknown* face, void** object)
{
    if (face == nullptr)
        return false;

    owner.addRef();
    *object = face;
    return true;
}
} // namespace tidewell::vst3
