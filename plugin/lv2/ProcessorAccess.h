#pragma once

#include <memory>
#include <string>

namespace tidewell::lv2
{
/** What the LV2 entry point reads of, and tells, the processor behind an instance. Plain C++,
    so the entry point, which compiles apart from the framework, can hold one. */
class ProcessorAccess
{
public:
    virtual ~ProcessorAccess() = default;

    /** The parameters in the order the framework lists them to the host. */
    virtual int parameterCount() const noexcept = 0;
    virtual std::string parameterId (int index) const = 0;

    /** The value as the host sees it (the parameter's own range); safe on the audio thread. */
    virtual float parameterValue (int index) const noexcept = 0;

    /** The host's deactivate and its next activate: the framework's LV2 client passes
        neither on, so the processor hears them from here. */
    virtual void deactivate() = 0;
    virtual void activate() = 0;
};

/** While one lives, the processor that the plug-in's factory function makes on this thread
    (inside the framework's instantiate) is caught here, for the entry point to keep. */
class ProcessorCatch
{
public:
    ProcessorCatch() noexcept;
    ~ProcessorCatch();

    ProcessorCatch (const ProcessorCatch&) = delete;
    ProcessorCatch& operator= (const ProcessorCatch&) = delete;

    /** The processor caught, if one was made. */
    std::unique_ptr<ProcessorAccess> take() noexcept { return std::move (caught); }

    /** True while a catch lives on this thread. */
    static bool isOpenOnThisThread() noexcept;

    /** Hands the open catch of this thread a processor; without one, it is dropped. */
    static void offer (std::unique_ptr<ProcessorAccess> processor) noexcept;

private:
    std::unique_ptr<ProcessorAccess> caught;
    ProcessorCatch* outer = nullptr;
};
} // namespace tidewell::lv2
