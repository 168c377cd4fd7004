#pragma once

#include "plugin/lv2/ProcessorAccess.h"

#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/urid/urid.h>

#include <atomic>
#include <string>
#include <vector>

namespace tidewell::lv2
{
/** Tells the host every parameter's value, as LV2 hosts expect of a plug-in whose parameters
    are properties: a patch:Set for each on the notify port, after instantiation, after a state
    restore (a project or a preset) and whenever the host asks with a patch:Get. The framework's
    LV2 client sends a value only when it changes, so a host would otherwise show nothing for
    a parameter that kept its default, or that a restore left where it was.

    Written after the framework's own messages, in the space the host gave the port; with too
    little space left, the values wait for a later run. Allocates nothing on the audio thread. */
class ParameterAnnouncement
{
public:
    ParameterAnnouncement (const LV2_URID_Map& map, const std::string& pluginUri, const ProcessorAccess& processor);

    /** The values go out with the next run. Any thread. */
    void request() noexcept { requested = true; }

    /** Requests the values if the host's control sequence holds a patch:Get for the plug-in. */
    void answerRequestsIn (const LV2_Atom_Sequence* control) noexcept;

    /** After the framework's run: appends the values to its notify sequence when requested.
        capacityBytes: the port's whole buffer, atom header included, read before the
        framework's run. */
    void writeInto (LV2_Atom_Sequence* notify, std::uint32_t capacityBytes) noexcept;

private:
    const ProcessorAccess& processor;
    std::vector<LV2_URID> parameterUrids;
    std::atomic<bool> requested { true };
    LV2_Atom_Forge forge {};

    LV2_URID atomObject, atomBlank, atomUrid, atomSequence;
    LV2_URID patchSet, patchGet, patchProperty, patchValue, patchSubject;
};
} // namespace tidewell::lv2
