// Two or more LV2 plug-ins in one small lilv host, on the same audio, at one host block
// length: each is instantiated once and warmed up, then every round runs the whole file
// through each in turn, the order alternating from round to round, and times each pass in
// the thread's CPU time. Prints each plug-in's median over the rounds in milliseconds of CPU
// per second of audio. Every control input sits at its default, every atom input stays empty.
// It links lilv alone, so the same program can run both plug-ins wherever their libraries are
// (bench/lv2-side-by-side.sh runs it in a Debian 13 chroot).
//
//   tidewell_lv2_side_by_side RATE BLOCK ROUNDS FILE.f32 URI...
//
// FILE.f32: interleaved stereo 32-bit floats at RATE.
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Every atom port gets a buffer of this many bytes, 65536, and the same number goes to the
// plug-ins as the sequenceSize option, so what they are told matches what they get.
constexpr std::size_t atomBufferBytes = 1 << 16;
// At 48000 Hz this is 96000 frames, run through each plug-in untimed; a shorter file limits it to
// its own length.
constexpr double warmUpSeconds = 2.0;

// Two-way table between URIs and the integers LV2 uses for them. All instances share one table and
// keep its address in their features, so it has to outlive them.
struct Urids
{
    std::map<std::string, LV2_URID> ids;
    // The position in this list is the URID. The empty first entry takes 0, which LV2 reserves for
    // "no URID", so the first mapped URI gets 1.
    std::vector<std::string> names { "" };

    // A plain C callback, so the table arrives through the handle. Asking again for a known URI
    // gives the number it got the first time.
    static LV2_URID map (LV2_URID_Map_Handle handle, const char* uri)
    {
        auto& self = *static_cast<Urids*> (handle);
        const auto [at, added] = self.ids.try_emplace (uri, static_cast<LV2_URID> (self.names.size()));

        // Growing the list only for a new URI keeps each number in ids equal to its index in
        // names.
        if (added)
            self.names.emplace_back (uri);

        return at->second;
    }

    // The reverse lookup: a number that was never handed out gives null instead of reading past
    // the list.
    static const char* unmap (LV2_URID_Unmap_Handle handle, LV2_URID urid)
    {
        const auto& self = *static_cast<Urids*> (handle);
        return urid < self.names.size() ? self.names[urid].c_str() : nullptr;
    }
};

// CPU time of the calling thread only: waiting and other processes do not count, nor would work a
// plug-in does on threads of its own. Only the difference of two readings is used.
double threadCpuSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double> (now.tv_sec) + 1.0e-9 * static_cast<double> (now.tv_nsec);
}

/** One plug-in, instantiated and connected: stereo in and out, controls at their defaults. */
class Instance
{
public:
    // The order is fixed: options and features first, because instantiation reads them, then the
    // audio buffers, then the ports that point into them, then activation. If instantiation fails
    // the constructor returns early and ready() stays false.
    Instance (LilvWorld* world, const LilvPlugin* plugin, Urids& urids, double rate, int block)
        : uri (lilv_node_as_uri (lilv_plugin_get_uri (plugin))), maxBlock (block)
    {
        const auto intType = Urids::map (&urids, LV2_ATOM__Int);
        const auto floatType = Urids::map (&urids, LV2_ATOM__Float);
        sampleRateOption = static_cast<float> (rate);
        // The entries hold pointers to members, so the values live as long as the instance. The
        // minimum length is 1 because the last block of a pass can be any length up to the
        // maximum. The entry with key 0 and a null value ends the list.
        options = { { { LV2_OPTIONS_INSTANCE, 0, Urids::map (&urids, LV2_BUF_SIZE__maxBlockLength), sizeof (std::int32_t), intType, &maxBlock },
                      { LV2_OPTIONS_INSTANCE, 0, Urids::map (&urids, LV2_BUF_SIZE__minBlockLength), sizeof (std::int32_t), intType, &minBlock },
                      { LV2_OPTIONS_INSTANCE, 0, Urids::map (&urids, LV2_BUF_SIZE__nominalBlockLength), sizeof (std::int32_t), intType, &maxBlock },
                      { LV2_OPTIONS_INSTANCE, 0, Urids::map (&urids, LV2_BUF_SIZE__sequenceSize), sizeof (std::int32_t), intType, &sequenceSize },
                      { LV2_OPTIONS_INSTANCE, 0, Urids::map (&urids, LV2_PARAMETERS__sampleRate), sizeof (float), floatType, &sampleRateOption },
                      { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr } } };
        map = { &urids, &Urids::map };
        unmap = { &urids, &Urids::unmap };
        // The bounded-length feature carries no data; its presence alone promises that no block
        // exceeds maxBlockLength, which run() keeps.
        featureList = { { { LV2_URID__map, &map }, { LV2_URID__unmap, &unmap }, { LV2_OPTIONS__options, options.data() }, { LV2_BUF_SIZE__boundedBlockLength, nullptr } } };
        // LV2 takes the features as an array of pointers ended by null, hence five pointers for
        // four features.
        features = { &featureList[0], &featureList[1], &featureList[2], &featureList[3], nullptr };

        instance = lilv_plugin_instantiate (plugin, rate, features.data());

        if (instance == nullptr)
            return;

        // Sized before connectPorts() takes their addresses. Resizing them later could move the
        // samples and leave the plug-in with stale pointers.
        for (auto& channel : inputs)
            channel.assign (static_cast<std::size_t> (block), 0.0f);

        for (auto& channel : outputs)
            channel.assign (static_cast<std::size_t> (block), 0.0f);

        connectPorts (world, plugin, urids);
        lilv_instance_activate (instance);
    }

    ~Instance()
    {
        // Null after a failed instantiation, when there is nothing to deactivate or free.
        if (instance != nullptr)
        {
            lilv_instance_deactivate (instance);
            lilv_instance_free (instance);
        }
    }

    // A copy would free the same plug-in twice, and its option and feature pointers would still
    // lead into the object it was copied from.
    Instance (const Instance&) = delete;
    Instance& operator= (const Instance&) = delete;

    // The counters stop at 2, so a mono plug-in is refused while one with extra audio ports is
    // accepted.
    bool ready() const noexcept { return instance != nullptr && connectedInputs == 2 && connectedOutputs == 2; }

    /** Runs frames [from, from + count) of the planar stereo signal through the plug-in in blocks. */
    void run (const std::array<std::vector<float>, 2>& signal, std::size_t from, std::size_t count)
    {
        const auto block = static_cast<std::size_t> (maxBlock);

        for (auto start = from; start < from + count; start += block)
        {
            // The last block takes what is left: 1000 frames at block 512 run as 512 and then 488.
            const auto length = std::min (block, from + count - start);

            // The input is copied afresh for each block into the buffers the ports already point
            // to, so no port needs reconnecting. The copy falls within the timed pass, equally for
            // each plug-in.
            for (std::size_t ch = 0; ch < 2; ++ch)
                std::memcpy (inputs[ch].data(), signal[ch].data() + start, length * sizeof (float));

            // An empty sequence is just its body header, with no events after it.
            for (auto* sequence : inputSequences)
                *sequence = { { sizeof (LV2_Atom_Sequence_Body), sequenceType }, { 0, 0 } };

            // Before each run an output atom states the room after its header, 65536 - 8 = 65528
            // bytes. The plug-in overwrites this with what it wrote, so it has to be set again for
            // every block.
            for (auto* sequence : outputSequences)
                *sequence = { { static_cast<std::uint32_t> (atomBufferBytes - sizeof (LV2_Atom)), chunkType }, { 0, 0 } };

            lilv_instance_run (instance, static_cast<std::uint32_t> (length));
        }
    }

    const std::string uri;

private:
    // Gives each port its memory by testing the port's class; the first class that matches
    // decides. A port of none of these classes is connected to null.
    void connectPorts (LilvWorld* world, const LilvPlugin* plugin, Urids& urids)
    {
        LilvNode* audio = lilv_new_uri (world, LV2_CORE__AudioPort);
        LilvNode* control = lilv_new_uri (world, LV2_CORE__ControlPort);
        LilvNode* cv = lilv_new_uri (world, LV2_CORE__CVPort);
        LilvNode* atom = lilv_new_uri (world, LV2_ATOM__AtomPort);
        LilvNode* input = lilv_new_uri (world, LV2_CORE__InputPort);
        sequenceType = Urids::map (&urids, LV2_ATOM__Sequence);
        chunkType = Urids::map (&urids, LV2_ATOM__Chunk);

        const auto numPorts = lilv_plugin_get_num_ports (plugin);
        // All three lists get one entry per port up front. Growing controls later could move
        // values whose addresses the plug-in already holds.
        controls.assign (numPorts, 0.0f);
        cvBuffers.resize (numPorts);
        atomBuffers.resize (numPorts);

        for (std::uint32_t index = 0; index < numPorts; ++index)
        {
            const auto* port = lilv_plugin_get_port_by_index (plugin, index);
            const auto isInput = lilv_port_is_a (plugin, port, input);
            void* location = nullptr;

            if (lilv_port_is_a (plugin, port, audio))
            {
                auto& connected = isInput ? connectedInputs : connectedOutputs;
                auto& buffers = isInput ? inputs : outputs;

                // The first two audio ports in each direction, by port index, become left and
                // right. Further ones get a zeroed buffer of their own, so extra inputs hear
                // silence.
                if (connected < 2)
                    location = buffers[static_cast<std::size_t> (connected++)].data();
                else
                    location = cvBuffers[index].emplace_back (static_cast<std::size_t> (maxBlock), 0.0f).data();
            }
            else if (lilv_port_is_a (plugin, port, control))
            {
                LilvNode* value = nullptr;
                lilv_port_get_range (plugin, port, &value, nullptr, nullptr);

                // Without a declared default the control stays at 0. Output controls keep their
                // slot too, as a place for the plug-in to write.
                if (value != nullptr && isInput)
                    controls[index] = lilv_node_as_float (value);

                lilv_node_free (value);
                location = &controls[index];
            }
            else if (lilv_port_is_a (plugin, port, cv))
            {
                location = cvBuffers[index].emplace_back (static_cast<std::size_t> (maxBlock), 0.0f).data();
            }
            else if (lilv_port_is_a (plugin, port, atom))
            {
                auto& buffer = atomBuffers[index];
                // Counted in 8-byte words: 65536 / 8 = 8192 elements.
                buffer.resize (atomBufferBytes / sizeof (std::uint64_t));
                location = buffer.data();
                (isInput ? inputSequences : outputSequences).push_back (reinterpret_cast<LV2_Atom_Sequence*> (buffer.data()));
            }

            lilv_instance_connect_port (instance, index, location);
        }

        for (auto* node : { audio, control, cv, atom, input })
            lilv_node_free (node);
    }

    std::int32_t maxBlock, minBlock = 1, sequenceSize = static_cast<std::int32_t> (atomBufferBytes);
    // A float copy of the rate, because the option is declared with the Float type while the host
    // computes in double.
    float sampleRateOption = 0.0f;
    std::array<LV2_Options_Option, 6> options {};
    LV2_URID_Map map {};
    LV2_URID_Unmap unmap {};
    std::array<LV2_Feature, 4> featureList {};
    std::array<const LV2_Feature*, 5> features {};
    LilvInstance* instance = nullptr;

    std::array<std::vector<float>, 2> inputs, outputs;
    int connectedInputs = 0, connectedOutputs = 0;
    std::vector<float> controls;
    std::vector<std::vector<std::vector<float>>> cvBuffers; // and audio ports beyond the first two
    std::vector<std::vector<std::uint64_t>> atomBuffers; // 8-byte aligned, as atoms need
    // Pointers into atomBuffers, which owns the memory; run() resets the headers through them.
    std::vector<LV2_Atom_Sequence*> inputSequences, outputSequences;
    LV2_URID sequenceType = 0, chunkType = 0;
};

// Reads the whole file and splits it into two channels. A file that cannot be opened yields no
// bytes and so zero frames, which main turns away.
std::array<std::vector<float>, 2> readStereoFloats (const char* path)
{
    std::ifstream file (path, std::ios::binary);
    const std::vector<char> bytes ((std::istreambuf_iterator<char> (file)), std::istreambuf_iterator<char>());
    // Integer division drops an incomplete last frame: 20 bytes give 2 frames and 4 bytes are
    // ignored.
    const auto frames = bytes.size() / (2 * sizeof (float));
    std::array<std::vector<float>, 2> signal { std::vector<float> (frames), std::vector<float> (frames) };

    for (std::size_t i = 0; i < frames; ++i)
        for (std::size_t ch = 0; ch < 2; ++ch)
            std::memcpy (&signal[ch][i], bytes.data() + (2 * i + ch) * sizeof (float), sizeof (float));

    return signal;
}

// Sorts its own copy, so the caller's rounds keep their order. It needs at least one value: 3, 1,
// 2 gives 2, and 4, 1, 2, 3 gives 2.5.
double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    const auto middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : 0.5 * (values[middle - 1] + values[middle]);
}
} // namespace

// Exits with 2 for bad arguments or nothing to run, 1 when a plug-in cannot be used, 0 after
// printing the medians.
int main (int argc, char** argv)
{
    if (argc < 6)
    {
        std::fprintf (stderr, "usage: %s RATE BLOCK ROUNDS FILE.f32 URI...\n", argv[0]);
        return 2;
    }

    const auto rate = std::stod (argv[1]);
    const auto block = std::stoi (argv[2]);
    const auto rounds = std::stoi (argv[3]);
    const auto signal = readStereoFloats (argv[4]);
    const auto frames = signal[0].size();
    const auto warmUpFrames = std::min (frames, static_cast<std::size_t> (warmUpSeconds * rate));

    // Zero frames would make the time per audio second a division by zero, a block of 0 would
    // never advance the loop in run(), and without rounds there is no median.
    if (frames == 0 || block <= 0 || rounds <= 0)
    {
        std::fprintf (stderr, "side by side: nothing to run (file %s, block %d, rounds %d)\n", argv[4], block, rounds);
        return 2;
    }

    LilvWorld* world = lilv_world_new();
    lilv_world_load_all (world);
    // Declared before the instances, so it is destroyed after them on every way out of main.
    Urids urids;
    std::vector<std::unique_ptr<Instance>> instances;

    for (int k = 5; k < argc; ++k)
    {
        LilvNode* uri = lilv_new_uri (world, argv[k]);
        const auto* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri);
        lilv_node_free (uri);

        // The null test comes first, so no Instance is built without a plug-in.
        if (plugin == nullptr || ! instances.emplace_back (std::make_unique<Instance> (world, plugin, urids, rate, block))->ready())
        {
            std::fprintf (stderr, "side by side: could not run %s as a stereo effect\n", argv[k]);
            return 1;
        }
    }

    for (auto& instance : instances)
        instance->run (signal, 0, warmUpFrames);

    std::vector<std::vector<double>> msPerSecond (instances.size());
    const auto audioSeconds = static_cast<double> (frames) / rate;

    for (int round = 0; round < rounds; ++round)
    {
        for (std::size_t k = 0; k < instances.size(); ++k)
        {
            // With three plug-ins, even rounds run 0, 1, 2 and odd rounds 2, 1, 0, so none always
            // runs first or right after the same neighbour.
            const auto which = round % 2 == 0 ? k : instances.size() - 1 - k;
            const auto start = threadCpuSeconds();
            instances[which]->run (signal, 0, frames);
            // For example, 0.05 s of CPU for 10 s of audio is 5 ms per second.
            msPerSecond[which].push_back (1000.0 * (threadCpuSeconds() - start) / audioSeconds);
        }
    }

    for (std::size_t k = 0; k < instances.size(); ++k)
        std::printf ("%s %.4f\n", instances[k]->uri.c_str(), median (msPerSecond[k]));

    // The instances came from the world's plug-ins, so they go before the world does.
    instances.clear();
    lilv_world_free (world);
    return 0;
}
