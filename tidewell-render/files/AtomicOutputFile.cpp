#include "tidewell-render/files/AtomicOutputFile.h"

#include "foundation/RenderFailure.h"

#include <array>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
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

    const auto folder = path.has_parent_path() ? path.parent_path() : fs::path (".");

    if (! fs::is_directory (folder, error))
        badOutput ("output folder does not exist", folder.string());

    // Hidden, beside the target, so that the final rename never crosses file systems.
    auto hiddenName = path.filename().string();
    hiddenName.insert (0, 1, '.');
    hiddenName.append (".tidewell-XXXXXX");
    auto pattern = (folder / hiddenName).string();
    const auto descriptor = ::mkstemp (pattern.data());

    if (descriptor < 0)
        badOutput ("cannot write to the output folder (" + std::string (std::strerror (errno)) + ")", folder.string());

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
    if (! committed)
        ::unlink (temporary.c_str());

    releaseSlot (slot);
}

void AtomicOutputFile::commit()
{
    if (::rename (temporary.c_str(), target.c_str()) != 0)
        throw RenderFailure (ExitCode::renderFailed, "cannot move the finished file into place (" + std::string (std::strerror (errno)) + "): " + inQuotes (target));

    committed = true;
    releaseSlot (slot);
    slot = -1;
}

void AtomicOutputFile::removeTemporaryFilesOnInterrupt()
{
    for (const auto signalNumber : { SIGINT, SIGTERM, SIGHUP })
    {
        struct sigaction action
        {
        };
        action.sa_handler = removeTemporariesAndExit;
        sigemptyset (&action.sa_mask);
        ::sigaction (signalNumber, &action, nullptr);
    }
}
} // namespace tidewell::render
