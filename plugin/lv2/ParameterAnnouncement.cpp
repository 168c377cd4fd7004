#include "plugin/lv2/ParameterAnnouncement.h"

#include <lv2/atom/util.h>
#include <lv2/patch/patch.h>

namespace tidewell::lv2
{
namespace
{
/** One patch:Set event: the event header, then an object of two properties, a URID and a float. */
constexpr std::uint32_t patchSetEventBytes = sizeof (LV2_Atom_Event) + sizeof (LV2_Atom_Object_Body) + 2 * (sizeof (LV2_Atom_Property_Body) + 8);
} // namespace

ParameterAnnouncement::ParameterAnnouncement (const LV2_URID_Map& map, const std::string& pluginUri, const ProcessorAccess& access)
    : processor (access)
{
    const auto urid = [&map] (const char* uri) { return map.map (map.handle, uri); };

    // The framework names each parameter <plug-in URI>:<parameter ID>.
    for (int i = 0; i < processor.parameterCount(); ++i)
        parameterUrids.push_back (urid ((pluginUri + ":" + processor.parameterId (i)).c_str()));

    lv2_atom_forge_init (&forge, const_cast<LV2_URID_Map*> (&map)); // the forge only reads the map
    atomObject = urid (LV2_ATOM__Object);
    atomBlank = urid (LV2_ATOM__Blank);
    atomUrid = urid (LV2_ATOM__URID);
    atomSequence = urid (LV2_ATOM__Sequence);
    patchSet = urid (LV2_PATCH__Set);
    patchGet = urid (LV2_PATCH__Get);
    patchProperty = urid (LV2_PATCH__property);
    patchValue = urid (LV2_PATCH__value);
    patchSubject = urid (LV2_PATCH__subject);
}

void ParameterAnnouncement::answerRequestsIn (const LV2_Atom_Sequence* control) noexcept
{
    if (control == nullptr || control->atom.type != atomSequence)
        return;

    LV2_ATOM_SEQUENCE_FOREACH (control, event)
    {
        if ((event->body.type != atomObject && event->body.type != atomBlank) || event->body.size < sizeof (LV2_Atom_Object_Body))
            continue;

        const auto& object = reinterpret_cast<const LV2_Atom_Object&> (event->body);

        if (object.body.otype != patchGet)
            continue;

        // A patch:Get without a property asks for every one; one for a property of ours asks
        // for that one, and all of them answer it as well.
        const LV2_Atom* property = nullptr;
        lv2_atom_object_get (&object, patchProperty, &property, 0);

        if (property == nullptr || property->type == atomUrid)
            request();
    }
}

void ParameterAnnouncement::writeInto (LV2_Atom_Sequence* notify, std::uint32_t capacityBytes) noexcept
{
    if (notify == nullptr || ! requested.load() || notify->atom.type != atomSequence)
        return;

    const auto usedBytes = static_cast<std::uint32_t> (sizeof (LV2_Atom)) + notify->atom.size;
    const auto neededBytes = static_cast<std::uint32_t> (parameterUrids.size()) * patchSetEventBytes;

    if (capacityBytes < usedBytes || capacityBytes - usedBytes < neededBytes)
        return;

    // Events in time order: these go with the last of the framework's.
    std::int64_t frames = 0;

    LV2_ATOM_SEQUENCE_FOREACH (notify, event)
    frames = event->time.frames;

    lv2_atom_forge_set_buffer (&forge, reinterpret_cast<std::uint8_t*> (notify) + usedBytes, capacityBytes - usedBytes);

    for (std::size_t i = 0; i < parameterUrids.size(); ++i)
    {
        LV2_Atom_Forge_Frame frame;
        lv2_atom_forge_frame_time (&forge, frames);
        lv2_atom_forge_object (&forge, &frame, 0, patchSet);
        lv2_atom_forge_key (&forge, patchProperty);
        lv2_atom_forge_urid (&forge, parameterUrids[i]);
        lv2_atom_forge_key (&forge, patchValue);
        lv2_atom_forge_float (&forge, processor.parameterValue (static_cast<int> (i)));
        lv2_atom_forge_pop (&forge, &frame);
    }

    notify->atom.size += forge.offset;
    requested = false;
}
} // namespace tidewell::lv2
