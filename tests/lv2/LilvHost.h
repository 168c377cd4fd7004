#pragma once

#include "StateText.h"
#include "UridMap.h"

#include <lilv/lilv.h>
#include <lv2/atom/forge.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tidewell::lv2test
{
/** lilv's world after a host's scan: the system's LV2 specifications and the built bundle
    loaded, and the plug-in found by its URI. One per test program; loading it is the slow part. */
class HostWorld
{
public:
    static HostWorld& get();

    LilvWorld* world() const noexcept { return lilvWorld; }
    const LilvPlugin* plugin() const noexcept { return lilvPlugin; }
    UridMap& urids() noexcept { return uridMap; }

    /** A URI node that lives as long as the world. */
    const LilvNode* node (const std::string& uri);

    /** The URI of the plug-in's parameter with this ID. */
    static std::string parameterUri (std::string_view id);

private:
    HostWorld();
    ~HostWorld();

    LilvWorld* lilvWorld = nullptr;
    const LilvPlugin* lilvPlugin = nullptr;
    std::vector<LilvNode*> nodes;
    UridMap uridMap;
};

/** One instance of the plug-in, instantiated, connected and run as an LV2 host does:
    stereo audio ports, parameters set by patch:Set messages on the control atom port, the
    latency read from its output port, the host bypass on the lv2:enabled port and the state
    saved and restored through the state interface. */
class PluginInstance
{
public:
    PluginInstance (double sampleRateHz, int maximumBlockSize);
    ~PluginInstance();

    /** Queued as a patch:Set message for the next run, as hosts send it. */
    void setParameter (std::string_view id, float value);

    /** Queued as a time:Position object for the next run, as hosts send the transport when it
        starts, locates or changes tempo. */
    void sendPosition (std::int64_t frame, double beat, float beatsPerMinute, float speed);

    /** Queued as a time:Position object with exactly the keys Ardour sends (7.3): the frame,
        the speed, the bar and the beat in it (both counted from zero), the meter, the tempo and
        the time scale; no time:beat. */
    void sendBarPosition (std::int64_t frame, std::int64_t bar, float barBeat, float beatsPerBar, std::int32_t beatUnit, float beatsPerMinute, float speed);

    /** Queued as a time:Position object with only the frame, the speed and the tempo. */
    void sendFramePosition (std::int64_t frame, float beatsPerMinute, float speed);

    /** Queued as a patch:Get message without a subject, as hosts ask for every value. */
    void askForEveryValue() noexcept { valuesAsked = true; }

    /** Every patch:Set the plug-in sent on its notify port in the last run, by parameter ID. */
    std::map<std::string, float> announcedValues();

    /** The host's deactivate and activate, as around a change of configuration. */
    void deactivate() { lilv_instance_deactivate (instance); }
    void activate() { lilv_instance_activate (instance); }

    /** The lv2:enabled port: false is the host's bypass. */
    void setEnabled (bool enabled) noexcept { enabledValue = enabled ? 1.0f : 0.0f; }

    /** One run call: in and out hold two channels of numSamples (at most the maximum block). */
    void run (const float* const* in, float* const* out, int numSamples);

    /** Runs a whole stereo signal through in blocks of blockSize. */
    std::array<std::vector<float>, 2> process (const std::array<std::vector<float>, 2>& input, int blockSize);

    /** The same, calling beforeBlock with each block's first frame ahead of its run (to send
        the transport's position, say). */
    std::array<std::vector<float>, 2> process (const std::array<std::vector<float>, 2>& input, int blockSize,
                                               const std::function<void (std::int64_t start)>& beforeBlock);

    /** The value on the latency output port after the last run. */
    float reportedLatency() const noexcept { return latencyValue; }

    /** The state blob the plug-in stores through the state interface (decoded from its text). */
    Bytes savedBlob();

    /** Hands the plug-in one stored state property for its state key, as a host restoring
        a project does; returns the plug-in's answer. */
    LV2_State_Status restoreProperty (const void* value, std::size_t size, LV2_URID type);
    LV2_State_Status restoreBlob (const Bytes& blob);

    /** The state as a host writes it into a project (lilv's own state document). */
    std::string savedProjectState();
    void restoreProjectState (const std::string& document);

    /** Restores a state lilv holds (a project's, or a preset's), as hosts apply one. */
    void restoreState (const LilvState& state);

    LilvInstance* lilv() const noexcept { return instance; }

private:
    HostWorld& host;
    LilvInstance* instance = nullptr;
    const LV2_State_Interface* stateInterface = nullptr;
    int maxBlock;
    std::int32_t maxBlockOption, minBlockOption = 1;
    std::array<LV2_Options_Option, 3> options {};
    LV2_Feature mapFeature, unmapFeature, optionsFeature, boundedFeature;
    std::array<const LV2_Feature*, 5> features {};

    std::uint32_t audioIn[2] {}, audioOut[2] {};
    std::uint32_t controlIn = 0, notifyOut = 0, latencyPort = 0, enabledPort = 0, freeWheelPort = 0;
    float latencyValue = 0.0f, enabledValue = 1.0f, freeWheelValue = 0.0f;
    std::vector<std::uint64_t> controlBuffer, notifyBuffer; // 64-bit words keep atoms aligned
    std::vector<std::pair<LV2_URID, float>> pendingChanges;

    struct Position
    {
        std::int64_t frame;
        double beat;
        float beatsPerMinute, speed;
    };
    std::optional<Position> pendingPosition;

    struct BarPosition
    {
        std::int64_t frame, bar;
        float barBeat, beatsPerBar;
        std::int32_t beatUnit;
        float beatsPerMinute, speed;
        bool withBar;
    };
    std::optional<BarPosition> pendingBarPosition;
    bool valuesAsked = false;

    LV2_Atom_Forge forge {};
    LV2_URID patchSet = 0, patchProperty = 0, patchValue = 0, atomChunk = 0;
    LV2_URID timePosition = 0, timeFrame = 0, timeBeat = 0, timeBeatsPerMinute = 0, timeSpeed = 0;
    LV2_URID timeBar = 0, timeBarBeat = 0, timeBeatsPerBar = 0, timeBeatUnit = 0, timeScale = 0, patchGet = 0;
    std::vector<float> silence, discard;

    PluginInstance (const PluginInstance&) = delete;
    PluginInstance& operator= (const PluginInstance&) = delete;
};

/** Two channels of white noise at -12 dBFS from a fixed seed. */
std::array<std::vector<float>, 2> noise (std::size_t samples, std::uint32_t seed);
} // namespace tidewell::lv2test
