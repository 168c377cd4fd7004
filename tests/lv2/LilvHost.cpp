/*
 * Plays the part of an LV2 host for the tests, with lilv loading the built bundle and the LV2 atom
 * forge writing the messages. One shared world holds the loaded plug-in description and the URID
 * map, and the instances borrow both. An instance is wired up once in its constructor; after that
 * the setters only queue values, and the next run turns the queue into one control sequence,
 * empties it, offers a fresh notify buffer and processes the audio. What the plug-in announces is
 * read back from that notify buffer, so it has to be collected before another run overwrites it.
 * State travels either straight through the plug-in's state interface or through lilv's state
 * documents.
 */
#include "LilvHost.h"

#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/patch/patch.h>
#include <lv2/time/time.h>

#include <cmath>
#include <cstring>
#include <random>
#include <stdexcept>
#include <utility>

namespace tidewell::lv2test
{
namespace
{
// In bytes, while the buffers are vectors of 64-bit words: 65536 / 8 gives 8192 words.
constexpr std::size_t atomBufferBytes = 1 << 16;

// Shared by saving and restoring, so both look for the property under the same key.
std::string pluginStateKey() { return std::string (TIDEWELL_LV2_URI) + ":StateString"; }

// What the save callback needs, since the C interface passes it a single handle: the map to
// recognise the key and type, and a place for the text.
struct StoredProperties
{
    UridMap& urids;
    std::string stateText;
};

// Called by the plug-in during save. A property under another key or of another type is passed
// over and still answered with success, so the save carries on.
LV2_State_Status storeProperty (LV2_State_Handle handle, uint32_t key, const void* value, size_t size, uint32_t type, uint32_t)
{
    auto& stored = *static_cast<StoredProperties*> (handle);

    // The size of an atom string counts its terminator, and strnlen drops it: "abc" stored with
    // size 4 gives three characters. It also stops at size when no terminator is there.
    if (key == stored.urids.map (pluginStateKey().c_str()) && type == stored.urids.map (LV2_ATOM__String))
        stored.stateText.assign (static_cast<const char*> (value), strnlen (static_cast<const char*> (value), size));

    return LV2_STATE_SUCCESS;
}

// The one property a restore offers. It points at the caller's value without copying it, so that
// value has to outlive the restore call.
struct OneProperty
{
    LV2_URID key, type;
    const void* value;
    std::size_t size;
};

// Called by the plug-in during restore. A null answer means the property is not in the state, and
// the size, type and flags are then left untouched.
const void* retrieveProperty (LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags)
{
    const auto& property = *static_cast<const OneProperty*> (handle);

    if (key != property.key)
        return nullptr;

    *size = property.size;
    *type = property.type;
    *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
    return property.value;
}
} // namespace

// Built on first use and kept until the program exits, so the instances can hold a plain reference
// to it.
HostWorld& HostWorld::get()
{
    static HostWorld world;
    return world;
}

HostWorld::HostWorld() : lilvWorld (lilv_world_new())
{
    // Only the system's specifications besides the built bundle: a copy installed in the
    // user's ~/.lv2 must not stand in for the one under test.
    auto* systemPath = lilv_new_string (lilvWorld, "/usr/lib/lv2");
    // The search path has to be set before the load below, which is what reads it.
    lilv_world_set_option (lilvWorld, LILV_OPTION_LV2_PATH, systemPath);
    lilv_node_free (systemPath);
    lilv_world_load_all (lilvWorld);

    // lilv expects a bundle's URI to end in a slash, as it names a directory.
    auto* bundle = lilv_new_file_uri (lilvWorld, nullptr, (std::string (TIDEWELL_LV2_BUNDLE) + "/").c_str());
    lilv_world_load_bundle (lilvWorld, bundle);
    lilv_node_free (bundle);

    // Null when the bundle does not describe this URI; the constructor of PluginInstance turns
    // that into an exception.
    lilvPlugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (lilvWorld), node (TIDEWELL_LV2_URI));

    // lilv reads a plug-in's data files when first asked about it; the description tests
    // query the world directly, so the data is read here, as a host's scan does.
    if (lilvPlugin != nullptr)
        lilv_plugin_get_num_ports (lilvPlugin);
}

HostWorld::~HostWorld()
{
    // Nodes belong to the world, so they go before it.
    for (auto* n : nodes)
        lilv_node_free (n);

    lilv_world_free (lilvWorld);
}

// A repeated URI adds another node. Earlier pointers stay valid when the vector grows, because it
// holds pointers and not the nodes themselves.
const LilvNode* HostWorld::node (const std::string& uri)
{
    nodes.push_back (lilv_new_uri (lilvWorld, uri.c_str()));
    return nodes.back();
}

std::string HostWorld::parameterUri (std::string_view id) { return std::string (TIDEWELL_LV2_URI) + ":" + std::string (id); }

PluginInstance::PluginInstance (double sampleRateHz, int maximumBlockSize)
    : host (HostWorld::get()), maxBlock (maximumBlockSize), maxBlockOption (maximumBlockSize),
      controlBuffer (atomBufferBytes / 8), notifyBuffer (atomBufferBytes / 8),
      silence (static_cast<std::size_t> (maximumBlockSize)), discard (static_cast<std::size_t> (maximumBlockSize))
{
    if (host.plugin() == nullptr)
        throw std::runtime_error ("the plug-in " TIDEWELL_LV2_URI " is not in " TIDEWELL_LV2_BUNDLE);

    auto& urids = host.urids();
    const auto intType = urids.map (LV2_ATOM__Int);
    // The options point at members of this object, so it has to stay where it was built; copying
    // is deleted in the class.
    options[0] = { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__maxBlockLength), sizeof (std::int32_t), intType, &maxBlockOption };
    options[1] = { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__minBlockLength), sizeof (std::int32_t), intType, &minBlockOption };
    // The zeroed entry ends the list, which carries no count.
    options[2] = { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr };

    mapFeature = { LV2_URID__map, urids.mapFeature() };
    unmapFeature = { LV2_URID__unmap, urids.unmapFeature() };
    optionsFeature = { LV2_OPTIONS__options, options.data() };
    // A promise without data: run lengths stay between the two block length options, from 1 to the
    // maximum given here.
    boundedFeature = { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    features = { &mapFeature, &unmapFeature, &optionsFeature, &boundedFeature, nullptr };

    instance = lilv_plugin_instantiate (host.plugin(), sampleRateHz, features.data());

    if (instance == nullptr)
        throw std::runtime_error ("the plug-in did not instantiate");

    // savedBlob and restoreProperty call through this pointer, so they rely on the plug-in
    // offering the state interface.
    stateInterface = static_cast<const LV2_State_Interface*> (lilv_instance_get_extension_data (instance, LV2_STATE__interface));

    // Ports are found as hosts find them: audio by class and direction, the rest by designation.
    const auto* audioClass = host.node (LV2_CORE__AudioPort);
    const auto* inputClass = host.node (LV2_CORE__InputPort);
    int ins = 0, outs = 0;

    for (std::uint32_t index = 0; index < lilv_plugin_get_num_ports (host.plugin()); ++index)
    {
        const auto* port = lilv_plugin_get_port_by_index (host.plugin(), index);

        if (lilv_port_is_a (host.plugin(), port, audioClass))
        {
            // The remainder keeps a surplus port inside the two-element array, while the count
            // goes on rising: a third input lands in slot 0, leaves ins at 3 and is refused below.
            if (lilv_port_is_a (host.plugin(), port, inputClass))
                audioIn[ins++ % 2] = index;
            else
                audioOut[outs++ % 2] = index;
        }
    }

    if (ins != 2 || outs != 2)
        throw std::runtime_error ("the plug-in is not stereo in and out");

    // Throws for a missing designation, so the indices taken from it are valid for connecting.
    const auto designated = [&] (const char* portClass, const char* designation) {
        const auto* port = lilv_plugin_get_port_by_designation (host.plugin(), host.node (portClass), host.node (designation));

        if (port == nullptr)
            throw std::runtime_error (std::string ("no port designated ") + designation);

        return lilv_port_get_index (host.plugin(), port);
    };

    controlIn = designated (LV2_CORE__InputPort, LV2_CORE__control);
    notifyOut = designated (LV2_CORE__OutputPort, LV2_CORE__control);
    // lilv has its own lookup for this port, as a plug-in can mark it by designation or by a port
    // property.
    latencyPort = lilv_plugin_get_latency_port_index (host.plugin());
    enabledPort = designated (LV2_CORE__InputPort, LV2_CORE_PREFIX "enabled");
    freeWheelPort = designated (LV2_CORE__InputPort, LV2_CORE__freeWheeling);

    // These ports stay connected to members for the instance's life, so a changed enabledValue
    // reaches the plug-in at the next run without reconnecting. The audio ports are connected in
    // run, as their buffers change.
    lilv_instance_connect_port (instance, controlIn, controlBuffer.data());
    lilv_instance_connect_port (instance, notifyOut, notifyBuffer.data());
    lilv_instance_connect_port (instance, latencyPort, &latencyValue);
    lilv_instance_connect_port (instance, enabledPort, &enabledValue);
    lilv_instance_connect_port (instance, freeWheelPort, &freeWheelValue);

    lv2_atom_forge_init (&forge, urids.mapFeature());
    // Mapped ahead of time so that run can write its messages from stored numbers.
    patchSet = urids.map (LV2_PATCH__Set);
    patchProperty = urids.map (LV2_PATCH__property);
    patchValue = urids.map (LV2_PATCH__value);
    atomChunk = urids.map (LV2_ATOM__Chunk);
    timePosition = urids.map (LV2_TIME__Position);
    timeFrame = urids.map (LV2_TIME__frame);
    timeBeat = urids.map (LV2_TIME__beat);
    timeBeatsPerMinute = urids.map (LV2_TIME__beatsPerMinute);
    timeSpeed = urids.map (LV2_TIME__speed);
    timeBar = urids.map (LV2_TIME__bar);
    timeBarBeat = urids.map (LV2_TIME__barBeat);
    timeBeatsPerBar = urids.map (LV2_TIME__beatsPerBar);
    timeBeatUnit = urids.map (LV2_TIME__beatUnit);
    timeScale = urids.map (LV2_TIME_PREFIX "scale");
    patchGet = urids.map (LV2_PATCH__Get);
    // Room for 256 queued changes before the vector has to grow; clearing it in run keeps the
    // capacity.
    pendingChanges.reserve (256);
    // Comes after the ports above are connected, and has to come before the first run.
    lilv_instance_activate (instance);
}

PluginInstance::~PluginInstance()
{
    lilv_instance_deactivate (instance);
    lilv_instance_free (instance);
}

void PluginInstance::setParameter (std::string_view id, float value)
{
    // The URI is mapped here and not in run. Two changes to one parameter are both kept and sent
    // in the order of the calls.
    pendingChanges.emplace_back (host.urids().map (HostWorld::parameterUri (id).c_str()), value);
}

void PluginInstance::sendPosition (std::int64_t frame, double beat, float beatsPerMinute, float speed)
{
    // A single slot: a second call before the next run replaces the first.
    pendingPosition = Position { frame, beat, beatsPerMinute, speed };
}

void PluginInstance::sendBarPosition (std::int64_t frame, std::int64_t bar, float barBeat, float beatsPerBar, std::int32_t beatUnit, float beatsPerMinute, float speed)
{
    pendingBarPosition = BarPosition { frame, bar, barBeat, beatsPerBar, beatUnit, beatsPerMinute, speed, true };
}

void PluginInstance::sendFramePosition (std::int64_t frame, float beatsPerMinute, float speed)
{
    // Shares its slot with sendBarPosition, so the later of the two calls wins. The zeros are
    // placeholders that run leaves out because withBar is false.
    pendingBarPosition = BarPosition { frame, 0, 0.0f, 0.0f, 0, beatsPerMinute, speed, false };
}

// Reads what the last run left in the notify buffer. If a parameter was sent more than once in
// that run, the last value stands.
std::map<std::string, float> PluginInstance::announcedValues()
{
    std::map<std::string, float> values;
    const auto* notify = reinterpret_cast<const LV2_Atom_Sequence*> (notifyBuffer.data());
    auto& urids = host.urids();
    const auto prefix = HostWorld::parameterUri ("");

    // The plug-in replaces the chunk header with a sequence when it writes. Otherwise, as before
    // the first run when the buffer is still zero-filled, there is nothing to read and the result
    // is empty.
    if (notify->atom.type != urids.map (LV2_ATOM__Sequence))
        return values;

    LV2_ATOM_SEQUENCE_FOREACH (notify, event)
    {
        const auto& object = reinterpret_cast<const LV2_Atom_Object&> (event->body);

        if (event->body.type != urids.map (LV2_ATOM__Object) || object.body.otype != patchSet)
            continue;

        const LV2_Atom *property = nullptr, *value = nullptr;
        // The arguments are pairs of key and destination, ended by 0. A key that is not found
        // leaves its pointer null, hence the null start values and the test below.
        lv2_atom_object_get (&object, patchProperty, &property, patchValue, &value, 0);

        if (property == nullptr || value == nullptr || property->type != urids.map (LV2_ATOM__URID) || value->type != urids.map (LV2_ATOM__Float))
            continue;

        const std::string uri = urids.unmap (reinterpret_cast<const LV2_Atom_URID*> (property)->body);

        // Searching backwards from position 0 can match only at the start, so this tests for the
        // prefix; what follows it is the bare ID, such as "level".
        if (uri.rfind (prefix, 0) == 0)
            values[uri.substr (prefix.size())] = reinterpret_cast<const LV2_Atom_Float*> (value)->body;
    }

    return values;
}

void PluginInstance::run (const float* const* in, float* const* out, int numSamples)
{
    // Nothing here maps a URI or allocates: the allocation test runs through this too.
    // The control port's sequence: one patch:Set object per pending change, at frame 0.
    lv2_atom_forge_set_buffer (&forge, reinterpret_cast<std::uint8_t*> (controlBuffer.data()), atomBufferBytes);
    LV2_Atom_Forge_Frame sequence;
    // Unit 0 means that event times count frames.
    lv2_atom_forge_sequence_head (&forge, &sequence, 0);

    for (const auto& [property, value] : pendingChanges)
    {
        // The forge keeps a pointer to this local frame until it is popped, so the pop has to come
        // before the scope ends; it also closes the object, so the next event is not nested in it.
        // One change takes 72 bytes: 8 for the time, 16 for the object's head and 24 for each of
        // the two properties. After the 16-byte sequence head, the buffer has room for 65520 / 72
        // = 910 of them.
        LV2_Atom_Forge_Frame object;
        lv2_atom_forge_frame_time (&forge, 0);
        lv2_atom_forge_object (&forge, &object, 0, patchSet);
        lv2_atom_forge_key (&forge, patchProperty);
        lv2_atom_forge_urid (&forge, property);
        lv2_atom_forge_key (&forge, patchValue);
        lv2_atom_forge_float (&forge, value);
        lv2_atom_forge_pop (&forge, &object);
    }

    if (pendingPosition)
    {
        LV2_Atom_Forge_Frame object;
        lv2_atom_forge_frame_time (&forge, 0);
        lv2_atom_forge_object (&forge, &object, 0, timePosition);
        lv2_atom_forge_key (&forge, timeFrame);
        lv2_atom_forge_long (&forge, pendingPosition->frame);
        lv2_atom_forge_key (&forge, timeSpeed);
        lv2_atom_forge_float (&forge, pendingPosition->speed);
        lv2_atom_forge_key (&forge, timeBeat);
        lv2_atom_forge_double (&forge, pendingPosition->beat);
        lv2_atom_forge_key (&forge, timeBeatsPerMinute);
        lv2_atom_forge_float (&forge, pendingPosition->beatsPerMinute);
        lv2_atom_forge_pop (&forge, &object);
        // Sent once: later runs carry no position until a new one is queued.
        pendingPosition.reset();
    }

    if (pendingBarPosition)
    {
        // In Ardour's order.
        LV2_Atom_Forge_Frame object;
        lv2_atom_forge_frame_time (&forge, 0);
        lv2_atom_forge_object (&forge, &object, 0, timePosition);
        lv2_atom_forge_key (&forge, timeFrame);
        lv2_atom_forge_long (&forge, pendingBarPosition->frame);
        lv2_atom_forge_key (&forge, timeSpeed);
        lv2_atom_forge_float (&forge, pendingBarPosition->speed);

        if (pendingBarPosition->withBar)
        {
            lv2_atom_forge_key (&forge, timeBarBeat);
            lv2_atom_forge_float (&forge, pendingBarPosition->barBeat);
            lv2_atom_forge_key (&forge, timeBar);
            lv2_atom_forge_long (&forge, pendingBarPosition->bar);
            lv2_atom_forge_key (&forge, timeBeatUnit);
            lv2_atom_forge_int (&forge, pendingBarPosition->beatUnit);
            lv2_atom_forge_key (&forge, timeBeatsPerBar);
            lv2_atom_forge_float (&forge, pendingBarPosition->beatsPerBar);
        }

        lv2_atom_forge_key (&forge, timeBeatsPerMinute);
        lv2_atom_forge_float (&forge, pendingBarPosition->beatsPerMinute);
        lv2_atom_forge_key (&forge, timeScale);
        lv2_atom_forge_float (&forge, 1.0f);
        lv2_atom_forge_pop (&forge, &object);
        pendingBarPosition.reset();
    }

    // Reads and clears the flag in one step, so one request gives one message. It is written after
    // the queued changes, so in the sequence the new values precede the question.
    if (std::exchange (valuesAsked, false))
    {
        LV2_Atom_Forge_Frame object;
        lv2_atom_forge_frame_time (&forge, 0);
        lv2_atom_forge_object (&forge, &object, 0, patchGet);
        lv2_atom_forge_pop (&forge, &object);
    }

    lv2_atom_forge_pop (&forge, &sequence);
    pendingChanges.clear();

    // The notify port: an empty chunk of the buffer's capacity for the plug-in to write into.
    auto* notify = reinterpret_cast<LV2_Atom*> (notifyBuffer.data());
    // An atom's size leaves out its own 8-byte header: 65536 - 8 = 65528. It is set again for each
    // run because the plug-in's last sequence overwrote it, and that smaller size would be taken
    // for the capacity.
    notify->size = atomBufferBytes - sizeof (LV2_Atom);
    notify->type = atomChunk;

    for (int channel = 0; channel < 2; ++channel)
    {
        // Connected for each run because process moves these pointers forward block by block. The
        // cast is needed as lilv takes one non-const pointer for inputs and outputs alike.
        lilv_instance_connect_port (instance, audioIn[channel], const_cast<float*> (in[channel]));
        lilv_instance_connect_port (instance, audioOut[channel], out[channel]);
    }

    lilv_instance_run (instance, static_cast<std::uint32_t> (numSamples));
}

std::array<std::vector<float>, 2> PluginInstance::process (const std::array<std::vector<float>, 2>& input, int blockSize)
{
    return process (input, blockSize, {});
}

std::array<std::vector<float>, 2> PluginInstance::process (const std::array<std::vector<float>, 2>& input, int blockSize,
                                                           const std::function<void (std::int64_t start)>& beforeBlock)
{
    // The first channel sets the length, so the second has to be at least as long. Empty input
    // gives empty output without a run, and queued messages then stay queued.
    const auto length = input[0].size();
    std::array<std::vector<float>, 2> output { std::vector<float> (length), std::vector<float> (length) };

    // blockSize has to be positive for the loop to advance, and at most the maximum given to the
    // constructor.
    for (std::size_t start = 0; start < length; start += static_cast<std::size_t> (blockSize))
    {
        // The last block takes what is left: 1000 samples in blocks of 512 run as 512 and 488.
        const auto count = static_cast<int> (std::min<std::size_t> (static_cast<std::size_t> (blockSize), length - start));
        const float* in[2] { input[0].data() + start, input[1].data() + start };
        float* out[2] { output[0].data() + start, output[1].data() + start };

        // Comes before the run so that whatever the callback queues goes out with this very block.
        if (beforeBlock)
            beforeBlock (static_cast<std::int64_t> (start));

        run (in, out, count);
    }

    return output;
}

Bytes PluginInstance::savedBlob()
{
    StoredProperties stored { host.urids(), {} };
    const LV2_Feature* none[] { nullptr };
    // Calls the plug-in directly, without lilv's state document; storeProperty fills stored before
    // save returns. Text that does not decode gives empty Bytes.
    stateInterface->save (lilv_instance_get_handle (instance), storeProperty, &stored, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, none);
    return decodeStateText (stored.stateText).value_or (Bytes {});
}

// Takes value, size and type as they come, so a test can also offer a property of another type or
// with other contents than the plug-in stores.
LV2_State_Status PluginInstance::restoreProperty (const void* value, std::size_t size, LV2_URID type)
{
    OneProperty property { host.urids().map (pluginStateKey().c_str()), type, value, size };
    const LV2_Feature* none[] { nullptr };
    return stateInterface->restore (lilv_instance_get_handle (instance), retrieveProperty, &property, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, none);
}

LV2_State_Status PluginInstance::restoreBlob (const Bytes& blob)
{
    const auto text = encodeStateText (blob);
    // The size includes the terminator, as atom strings count it. The text is a local that lives
    // until the restore has returned.
    return restoreProperty (text.c_str(), text.size() + 1, host.urids().map (LV2_ATOM__String));
}

std::string PluginInstance::savedProjectState()
{
    auto& urids = host.urids();
    // lilv asks for port values by symbol through a plain function pointer, so the lambda captures
    // nothing and gets the instance through self. Symbols other than "enabled" are answered with
    // the free-wheel value.
    const auto portValue = [] (const char* symbol, void* self, uint32_t* size, uint32_t* type) -> const void* {
        auto& plugin = *static_cast<PluginInstance*> (self);
        *size = sizeof (float);
        *type = plugin.host.urids().map (LV2_ATOM__Float);
        return std::strcmp (symbol, "enabled") == 0 ? &plugin.enabledValue : &plugin.freeWheelValue;
    };

    auto* state = lilv_state_new_from_instance (host.plugin(), instance, urids.mapFeature(), nullptr, nullptr, nullptr, nullptr,
                                                portValue, this, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features.data());
    auto* text = lilv_state_to_string (host.world(), urids.mapFeature(), urids.unmapFeature(), state, "urn:tidewell:test-project", nullptr);
    // Copied first, as lilv's text is freed on the next line.
    std::string document (text);
    lilv_free (text);
    lilv_state_free (state);
    return document;
}

void PluginInstance::restoreProjectState (const std::string& document)
{
    auto* state = lilv_state_new_from_string (host.world(), host.urids().mapFeature(), document.c_str());

    if (state == nullptr)
        throw std::runtime_error ("lilv could not read the saved state");

    restoreState (*state);
    lilv_state_free (state);
}

void PluginInstance::restoreState (const LilvState& state)
{
    // No function for setting port values is passed, so the plug-in's own properties are restored
    // while enabledValue and freeWheelValue keep what they had.
    lilv_state_restore (&state, instance, nullptr, nullptr, 0, features.data());
}

std::array<std::vector<float>, 2> noise (std::size_t samples, std::uint32_t seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> amplitude (-0.25f, 0.25f);
    std::array<std::vector<float>, 2> signal { std::vector<float> (samples), std::vector<float> (samples) };

    for (auto& channel : signal)
        for (auto& sample : channel)
            sample = amplitude (random);

    return signal;
}
} // namespace tidewell::lv2test
