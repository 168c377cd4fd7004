/*
 * Keeps the open catches of each thread as a chain: a new one goes on top, its destructor restores
 * the outer one, and the top one keeps the first processor offered.
 */
#include "plugin/lv2/ProcessorAccess.h"

namespace tidewell::lv2
{
namespace
{
thread_local ProcessorCatch* openCatch = nullptr;
}

ProcessorCatch::ProcessorCatch() noexcept : outer (openCatch) { openCatch = this; }

ProcessorCatch::~ProcessorCatch() { openCatch = outer; }

bool ProcessorCatch::isOpenOnThisThread() noexcept { return openCatch != nullptr; }

void ProcessorCatch::offer (std::unique_ptr<ProcessorAccess> processor) noexcept
{
    if (openCatch != nullptr && openCatch->caught == nullptr)
        openCatch->caught = std::move (processor);
}
} // namespace tidewell::lv2
