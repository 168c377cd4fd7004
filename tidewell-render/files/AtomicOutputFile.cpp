#include "tidewell-render/files/AtomicOutputFile.h"

#include "foundation/RenderFailure.h"
#include "tidewell-render/InterruptSignals.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace tidewell::render
{
namespace
{
// The signal handler may only touch plain memory and call async-signal-safe functions, so
// the live temporary paths sit in fixed slots it can read without allocating.
constexpr int maxLiveFiles = 8;
constexpr std::size_t maxPathBytes = 4096;

struct TemporarySlot
{
    std::atomic<bool> inUse { false };
    char path[maxPathBytes] {};
};

std::array<TemporarySlot, maxLiveFiles> temporarySlots;

int claimSlot (const std::string& path)
{
    if (path.size() >= maxPathBytes)
        return -1;

    for (int i = 0; i < maxLiveFiles; ++i)
    {
        auto& slot = temporarySlots[static_cast<std::size_t> (i)];

        if (! slot.inUse.load())
        {
            std::memcpy (slot.path, path.c_str(), path.size() + 1);
            slot.inUse.store (true);
            return i;
        }
    }

    return -1;
}

void releaseSlot (int index)
{
    if (index >= 0)
        temporarySlots[static_cast<std::size_t> (index)].inUse.store (false);
}

extern "C" void removeTemporariesAndExit (int signalNumber)
{
    for (auto& slot : temporarySlots)
        if (slot.inUse.load())
            ::unlink (slot.path);

    ::_exit (128 + signalNumber);
}

[[noreturn]] void badOutput (const std::string& problem, const std::string& path)
{
    throw RenderFailure (ExitCode::badOutput, problem + ": " + inQuotes (path));
}

constexpr int maxLinkAttempts = 16;

/** ".NAME.tidewell-XXXXXX" beside the target, for mkstemp: hidden, and named for its file. */
std::string hiddenPattern (const std::filesystem::path& target)
{
    auto hiddenName = target.filename().string();
    hiddenName.insert (0, 1, '.');
    hiddenName.append (".tidewell-XXXXXX");
    return ((target.has_parent_path() ? target.parent_path() : std::filesystem::path (".")) / hiddenName).string();
}
} // namespace

AtomicOutputFile::AtomicOutputFile (const std::string& targetPath) : target (targetPath)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path path (target);

    if (path.filename().empty())
        badOutput ("output path names a folder, not a file", target);

    if (fs::is_directory (path, error))
        badOutput ("output path is a folder", target);

    const auto parent = path.has_parent_path() ? path.parent_path() : fs::path (".");

    if (! fs::is_directory (parent, error))
        badOutput ("output folder does not exist", parent.string());

    folder = parent.string();

    // Unnamed, in the target's folder, so that linking it in never crosses file systems; the
    // mode is that of any new file.
    unnamedDescriptor = ::open (folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);

    if (unnamedDescriptor >= 0)
    {
        temporary = "/proc/self/fd/" + std::to_string (unnamedDescriptor);

        if (::access (temporary.c_str(), W_OK) == 0)
            return;

        ::close (unnamedDescriptor);
        unnamedDescriptor = -1;
    }

    auto pattern = hiddenPattern (path);
    const auto descriptor = ::mkstemp (pattern.data());

    if (descriptor < 0)
        badOutput ("cannot write to the output folder (" + std::string (std::strerror (errno)) + ")", folder);

    temporary = pattern;
    slot = claimSlot (temporary);

    // mkstemp makes the file private; the result gets the permissions any new file would.
    const auto mask = ::umask (0);
    ::umask (mask);
    ::fchmod (descriptor, static_cast<mode_t> (0666 & ~mask));
    ::close (descriptor);
}

AtomicOutputFile::~AtomicOutputFile()
{
    if (unnamedDescriptor >= 0)
        ::close (unnamedDescriptor);
    else if (! committed)
        ::unlink (temporary.c_str());

    releaseSlot (slot);
}

void AtomicOutputFile::commit()
{
    const auto failed = [this] {
        throw RenderFailure (ExitCode::renderFailed, "cannot move the finished file into place (" + std::string (std::strerror (errno)) + "): " + inQuotes (target));
    };

    if (unnamedDescriptor >= 0)
    {
        // A link cannot replace a file, so the unnamed one gets a hidden name first, for as
        // long as the rename below takes (an interrupt in between removes it).
        auto linked = false;

        for (int attempt = 0; attempt < maxLinkAttempts && ! linked; ++attempt)
        {
            auto pattern = hiddenPattern (std::filesystem::path (target));
            const auto placeholder = ::mkstemp (pattern.data());

            if (placeholder < 0)
                failed();

            ::close (placeholder);
            slot = claimSlot (pattern);
            ::unlink (pattern.c_str());
            linked = ::linkat (AT_FDCWD, temporary.c_str(), AT_FDCWD, pattern.c_str(), AT_SYMLINK_FOLLOW) == 0;

            if (linked)
            {
                temporary = pattern;
                break;
            }

            const auto why = errno;
            releaseSlot (slot);
            slot = -1;
            errno = why;

            if (why != EEXIST)
                failed();
        }

        if (! linked)
            failed();

        ::close (unnamedDescriptor);
        unnamedDescriptor = -1;
    }

    if (::rename (temporary.c_str(), target.c_str()) != 0)
        failed();

    committed = true;
    releaseSlot (slot);
    slot = -1;
}

void AtomicOutputFile::removeTemporaryFilesOnInterrupt() { installInterruptHandler (removeTemporariesAndExit); }
} // namespace tidewell::render
