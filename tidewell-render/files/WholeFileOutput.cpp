/*
 * Puts a block of bytes into the temporary file and commits it only once the full count is written
 * and the file has closed.
 */
#include "tidewell-render/files/WholeFileOutput.h"

#include "foundation/RenderFailure.h"

#include <cstdio>

namespace tidewell::render
{
void writeWholeFile (AtomicOutputFile& output, const juce::MemoryBlock& bytes)
{
    auto* file = std::fopen (output.temporaryPath().c_str(), "wb");
    const auto written = file != nullptr ? std::fwrite (bytes.getData(), 1, bytes.getSize(), file) : 0;
    // Buffered bytes may be written only by fclose, so a full disk can first show here.
    const auto closed = file != nullptr && std::fclose (file) == 0;

    if (written != bytes.getSize() || ! closed)
        throw RenderFailure (ExitCode::renderFailed, "cannot write " + inQuotes (output.targetPath()));

    output.commit();
}
} // namespace tidewell::render
