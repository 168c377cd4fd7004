#pragma once

#include <string>

namespace tidewell::render
{
/** A file that appears under its final name only when it is complete: it is written to a
    hidden temporary file in the same folder and renamed over the target on commit().
    Destroyed uncommitted, or when the process is interrupted, the temporary file goes. */
class AtomicOutputFile
{
public:
    /** Checks the folder and creates the temporary file; throws RenderFailure (badOutput). */
    explicit AtomicOutputFile (const std::string& targetPath);
    ~AtomicOutputFile();

    AtomicOutputFile (const AtomicOutputFile&) = delete;
    AtomicOutputFile& operator= (const AtomicOutputFile&) = delete;

    const std::string& temporaryPath() const noexcept { return temporary; }
    const std::string& targetPath() const noexcept { return target; }

    /** Moves the finished file into place; throws RenderFailure (renderFailed). */
    void commit();

    /** Installs SIGINT/SIGTERM/SIGHUP handlers that remove every live temporary file and exit. */
    static void removeTemporaryFilesOnInterrupt();

private:
    std::string target, temporary;
    int slot = -1;
    bool committed = false;
};
} // namespace tidewell::render
