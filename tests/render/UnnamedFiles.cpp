/*
 * Finds a process's unfinished output files by reading Linux's /proc. The process list comes from
 * matching parent IDs, and each listed process's open descriptors are then searched for deleted
 * files in the given folder. Nothing is kept between calls, so each answer is a snapshot, and a
 * process that ends midway just contributes nothing.
 */
#include "UnnamedFiles.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace tidewell::test
{
namespace
{
namespace fs = std::filesystem;

/** The parent process ID and the state letter from /proc/PID/stat. */
std::pair<int, char> parentAndState (int processId)
{
    std::ifstream stat ("/proc/" + std::to_string (processId) + "/stat");
    std::string line;
    std::getline (stat, line);
    // The name stands in parentheses and may hold spaces or ")" itself, so the last ")" marks its
    // end: "42 (a) b) S 7" gives state S and parent 7.
    const auto afterName = line.rfind (')');

    // A process that has gone leaves the line empty; parent -1 then matches no real process ID.
    if (afterName == std::string::npos)
        return { -1, '?' };

    std::istringstream fields (line.substr (afterName + 1));
    char state = '?';
    int parent = -1;
    fields >> state >> parent;
    return { parent, state };
}
} // namespace

std::vector<int> processAndChildren (int processId)
{
    // The process itself comes first, followed by direct children; grandchildren are not searched
    // for.
    std::vector<int> found { processId };
    std::error_code error;

    for (const auto& entry : fs::directory_iterator ("/proc", error))
    {
        const auto name = entry.path().filename().string();

        if (name.find_first_not_of ("0123456789") == std::string::npos && parentAndState (std::stoi (name)).first == processId)
            found.push_back (std::stoi (name));
    }

    return found;
}

std::vector<std::int64_t> unnamedFilesBeingWritten (int processId, const std::string& folder)
{
    std::vector<std::int64_t> sizes;
    std::set<ino_t> seen;
    // Descriptor links show resolved paths, so symbolic links in the folder's own path must be
    // resolved before comparing.
    const auto prefix = fs::weakly_canonical (folder).string() + "/#";

    for (const auto process : processAndChildren (processId))
    {
        std::error_code error;

        for (const auto& entry : fs::directory_iterator ("/proc/" + std::to_string (process) + "/fd", error))
        {
            const auto target = fs::read_symlink (entry.path(), error).string();
            struct stat status
            {
            };

            // Calling stat through the descriptor's entry reaches the file although it has no
            // name. The inode is recorded last, after the other checks pass, so a file held by
            // both parent and child counts once.
            if (target.rfind (prefix, 0) == 0 && target.ends_with (" (deleted)") && ::stat (entry.path().c_str(), &status) == 0
                && seen.insert (status.st_ino).second)
                sizes.push_back (status.st_size);
        }
    }

    return sizes;
}

bool isRunning (int processId)
{
    const auto state = parentAndState (processId).second;
    return state != '?' && state != 'Z' && state != 'X';
}
} // namespace tidewell::test
