#pragma once

#include <pluginterfaces/base/smartpointer.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>

namespace tidewell::vst3
{
/** The framework's edit controller with one change: the restart it asks of the host from inside
    setComponentState reaches the host only after setComponentState has returned, on the next
    pass of the plug-in's message thread (MessageThreadCall.h).

    A host may hold a lock of its own while it hands the controller the component's state (a
    preset load), and take the same lock again in restartComponent (to re-read the parameters);
    asked from inside, that restart waits for ever. Asked afterwards, it finds the lock free.
    Every other call, and every other restart, passes through as it comes. The host sees the
    framework's own objects for every interface other than IEditController. */
Steinberg::IPtr<Steinberg::Vst::IEditController> restartAfterComponentState (Steinberg::IPtr<Steinberg::Vst::IEditController> frameworkController);
} // namespace tidewell::vst3
