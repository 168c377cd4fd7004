/*
 * Stands between the host and the framework's audio component, forwarding calls and stepping in at
 * two of them. setState copies the host's stream into memory with readAll, checks the bytes and
 * gives the framework a StateInMemory holding those same bytes. process writes the host's project
 * time into an object the constructor obtained through the framework component, forwards the
 * block, then clears the time. queryInterface decides which interfaces lead through this object;
 * other queries are answered by the framework.
 */
#include "plugin/vst3/CheckedComponent.h"

#include "plugin/vst3/FrameworkPrivateData.h"
#include "plugin/vst3/OfferedInterface.h"

#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace tidewell::vst3
{
namespace
{
using namespace Steinberg;

// What the framework's own reader takes from a stream at most.
constexpr std::size_t largestState = 100 * 1024 * 1024;
constexpr int32 readChunkBytes = 65536;

/** A state held in memory, read back as the host's stream would be. */
class StateInMemory final : public IBStream, public ISizeableStream
{
public:
    explicit StateInMemory (std::vector<char> contents) : bytes (std::move (contents)) {}

    tresult PLUGIN_API queryInterface (const TUID queriedIid, void** object) override
    {
        // Each interface needs its own cast, since the two bases lie at different addresses within
        // the object. FUnknown is a base of both, so it is always answered through IBStream.
        if (FUnknownPrivate::iidEqual (queriedIid, IBStream::iid) || FUnknownPrivate::iidEqual (queriedIid, FUnknown::iid))
            *object = static_cast<IBStream*> (this);
        else if (FUnknownPrivate::iidEqual (queriedIid, ISizeableStream::iid))
            *object = static_cast<ISizeableStream*> (this);
        else
            return (*object = nullptr, kNoInterface);

        addRef();
        return kResultOk;
    }

    // Lives on the stack of setState alone.
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    tresult PLUGIN_API read (void* buffer, int32 numBytes, int32* numBytesRead) override
    {
        // A request is cut to what is left, and a negative one to 0: with 10 bytes held and
        // position at 8, asking for 4 copies 2. At the end the call still succeeds and reports 0
        // bytes.
        const auto count = static_cast<std::size_t> (std::clamp<int64> (numBytes, 0, static_cast<int64> (bytes.size() - position)));
        std::memcpy (buffer, bytes.data() + position, count);
        position += count;

        if (numBytesRead != nullptr)
            *numBytesRead = static_cast<int32> (count);

        return kResultOk;
    }

    // Refused, as is setStreamSize: the framework must read exactly the bytes that were checked.
    tresult PLUGIN_API write (void*, int32, int32* numBytesWritten) override
    {
        if (numBytesWritten != nullptr)
            *numBytesWritten = 0;

        return kResultFalse;
    }

    tresult PLUGIN_API seek (int64 offset, int32 mode, int64* result) override
    {
        // A mode other than current or end counts from the start. With 100 bytes held, offset -16
        // from the end gives 84.
        const auto base = mode == kIBSeekCur ? static_cast<int64> (position) : mode == kIBSeekEnd ? static_cast<int64> (bytes.size())
                                                                                                  : 0;
        // Clamping keeps position within 0 and the size; read relies on this when it subtracts
        // position from the size.
        position = static_cast<std::size_t> (std::clamp<int64> (base + offset, 0, static_cast<int64> (bytes.size())));

        if (result != nullptr)
            *result = static_cast<int64> (position);

        return kResultTrue;
    }

    tresult PLUGIN_API tell (int64* result) override
    {
        if (result == nullptr)
            return kInvalidArgument;

        *result = static_cast<int64> (position);
        return kResultTrue;
    }

    tresult PLUGIN_API getStreamSize (int64& size) override
    {
        size = static_cast<int64> (bytes.size());
        return kResultOk;
    }

    tresult PLUGIN_API setStreamSize (int64) override { return kResultFalse; }

private:
    std::vector<char> bytes;
    std::size_t position = 0;
};

/** Everything left in the host's stream, or nothing if it holds more than any state. */
std::vector<char> readAll (IBStream& stream)
{
    std::vector<char> bytes;
    std::vector<char> chunk (static_cast<std::size_t> (readChunkBytes));

    for (;;)
    {
        // A read shorter than the chunk is not taken as the end. If the host fills its chunks,
        // 150000 bytes arrive as 65536, 65536 and 18928, and one more read that yields nothing
        // ends the loop.
        int32 got = 0;

        if (stream.read (chunk.data(), readChunkBytes, &got) != kResultOk || got <= 0)
            return bytes;

        // Tested before the bytes are added, so the copy never grows past the limit. The empty
        // result makes setState refuse the state.
        if (bytes.size() + static_cast<std::size_t> (got) > largestState)
            return {};

        bytes.insert (bytes.end(), chunk.begin(), chunk.begin() + got);
    }
}
} // namespace

// owned takes over the caller's reference without adding one, so the caller must not release it
// afterwards. The processor interface is queried from framework, which has to be initialised
// first; it is null if the component does not offer one.
CheckedComponent::CheckedComponent (Vst::IComponent* frameworkComponent)
    : framework (owned (frameworkComponent)), frameworkProcessor (FUnknownPtr<Vst::IAudioProcessor> (framework.get()))
{
    // This pointer carries no reference, so it is never released here. It stays valid because
    // framework, held by this object, keeps the component alive.
    void* time = nullptr;

    if (framework->queryInterface (blockProjectTimeIid, &time) == kResultOk)
        projectTime = static_cast<BlockProjectTime*> (time);
}

CheckedComponent::~CheckedComponent() = default;

tresult PLUGIN_API CheckedComponent::queryInterface (const TUID queriedIid, void** object)
{
    // These ids must lead to this object: if they went to the framework's component, the host
    // would call its setState directly and the check would be passed by. The cast to IComponent
    // picks one of the two FUnknown bases.
    if ((FUnknownPrivate::iidEqual (queriedIid, Vst::IComponent::iid) || FUnknownPrivate::iidEqual (queriedIid, IPluginBase::iid)
         || FUnknownPrivate::iidEqual (queriedIid, FUnknown::iid))
        && offerInterface (*this, static_cast<Vst::IComponent*> (this), object))
        return kResultOk;

    // The calls of this interface use frameworkProcessor without testing it, hence the null passed
    // here when the framework has none.
    if (FUnknownPrivate::iidEqual (queriedIid, Vst::IAudioProcessor::iid)
        && offerInterface (*this, frameworkProcessor != nullptr ? static_cast<Vst::IAudioProcessor*> (this) : nullptr, object))
        return kResultOk;

    return framework->queryInterface (queriedIid, object);
}

uint32 PLUGIN_API CheckedComponent::addRef() { return references.add(); }
// The object may be gone once this returns, so nothing of it may be touched afterwards.
uint32 PLUGIN_API CheckedComponent::release() { return references.release (this); }

tresult PLUGIN_API CheckedComponent::initialize (FUnknown* context) { return framework->initialize (context); }
tresult PLUGIN_API CheckedComponent::terminate() { return framework->terminate(); }
tresult PLUGIN_API CheckedComponent::getControllerClassId (TUID classId) { return framework->getControllerClassId (classId); }
tresult PLUGIN_API CheckedComponent::setIoMode (Vst::IoMode mode) { return framework->setIoMode (mode); }
int32 PLUGIN_API CheckedComponent::getBusCount (Vst::MediaType type, Vst::BusDirection dir) { return framework->getBusCount (type, dir); }

tresult PLUGIN_API CheckedComponent::getBusInfo (Vst::MediaType type, Vst::BusDirection dir, int32 index, Vst::BusInfo& bus)
{
    return framework->getBusInfo (type, dir, index, bus);
}

tresult PLUGIN_API CheckedComponent::getRoutingInfo (Vst::RoutingInfo& inInfo, Vst::RoutingInfo& outInfo)
{
    return framework->getRoutingInfo (inInfo, outInfo);
}

tresult PLUGIN_API CheckedComponent::activateBus (Vst::MediaType type, Vst::BusDirection dir, int32 index, TBool state)
{
    return framework->activateBus (type, dir, index, state);
}

tresult PLUGIN_API CheckedComponent::setActive (TBool state) { return framework->setActive (state); }
tresult PLUGIN_API CheckedComponent::getState (IBStream* state) { return framework->getState (state); }

tresult PLUGIN_API CheckedComponent::setState (IBStream* state)
{
    if (state == nullptr)
        return kInvalidArgument;

    // Read as the framework reads it: from the start, to the end.
    if (state->seek (0, IBStream::kIBSeekSet, nullptr) != kResultTrue)
        return kResultFalse;

    // Reading the stream once into memory ensures that the bytes checked and the bytes the
    // framework loads are the same, whatever the host's stream would return on a second reading.
    auto bytes = readAll (*state);

    if (bytes.empty() || ! isSafeForFrameworkComponentState (bytes.data(), bytes.size()))
        return kResultFalse;

    // The stream ends with this call and its reference counts do nothing, so the framework may use
    // it only until its setState returns.
    StateInMemory checked (std::move (bytes));
    return framework->setState (&checked);
}

tresult PLUGIN_API CheckedComponent::setBusArrangements (Vst::SpeakerArrangement* inputs, int32 numIns, Vst::SpeakerArrangement* outputs, int32 numOuts)
{
    return frameworkProcessor->setBusArrangements (inputs, numIns, outputs, numOuts);
}

tresult PLUGIN_API CheckedComponent::getBusArrangement (Vst::BusDirection dir, int32 index, Vst::SpeakerArrangement& arrangement)
{
    return frameworkProcessor->getBusArrangement (dir, index, arrangement);
}

tresult PLUGIN_API CheckedComponent::canProcessSampleSize (int32 symbolicSampleSize) { return frameworkProcessor->canProcessSampleSize (symbolicSampleSize); }
uint32 PLUGIN_API CheckedComponent::getLatencySamples() { return frameworkProcessor->getLatencySamples(); }
tresult PLUGIN_API CheckedComponent::setupProcessing (Vst::ProcessSetup& setup) { return frameworkProcessor->setupProcessing (setup); }
tresult PLUGIN_API CheckedComponent::setProcessing (TBool state) { return frameworkProcessor->setProcessing (state); }
uint32 PLUGIN_API CheckedComponent::getTailSamples() { return frameworkProcessor->getTailSamples(); }

tresult PLUGIN_API CheckedComponent::process (Vst::ProcessData& data)
{
    // The project time is always valid in a process context, whatever its flags say of the rest.
    if (projectTime == nullptr || data.processContext == nullptr)
        return frameworkProcessor->process (data);

    // Must be set before the forwarded call, during which the processor reads it. A time of -512
    // is kept as -512 here.
    projectTime->samples = data.processContext->projectTimeSamples;
    const auto result = frameworkProcessor->process (data);
    // Cleared so that a later block without a process context does not find this block's time.
    projectTime->samples.reset();
    return result;
}
} // namespace tidewell::vst3
