#pragma once

#include <string>

namespace tidewell::render
{
/** A file that appears under its final name only when it is complete. It is written to a
    file without a name in the target's folder (Linux's O_TMPFILE, reached through
    /proc/self/fd), which vanishes with the process however it ends, kill -9 included; commit()
    links it in under a hidden name and renames that over the target. On a file system without
    unnamed files it is a hidden named file beside the target, removed when it is destroyed
    uncommitted or the process is interrupted. */
class AtomicOutputFile
{
public:
    /** Checks the folder and creates the temporary file; throws RenderFailure (badOutput). */
    explicit AtomicOutputFile (const std::string& targetPath);
    ~AtomicOutputFile();

    AtomicOutputFile (const AtomicOutputFile&) = delete;
    AtomicOutputFile& operator= (const AtomicOutputFile&) = delete;

    /** Where the contents go until commit(): a path any open() takes. */
    const std::string& temporaryPath() const noexcept { return temporary; }
    const std::string& targetPath() const noexcept { return target; }

    /** Moves the finished file into place; throws RenderFailure (renderFailed). */
    void commit();

    /** Installs the interrupt handler that removes every live named temporary file and exits. */
    static void removeTemporaryFilesOnInterrupt();

private:
    std::string target, temporary, folder;
    int unnamedDescriptor = -1; // the unnamed file, while it has no name
    int slot = -1;
    bool committed = false;
};
} // namespace tidewell::render
