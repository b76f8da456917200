// See current_directory.h.
#include "platform/current_directory.h"

#include <unistd.h>

#include <climits>

#include "platform/files.h"

namespace quorvel::platform {

int changeDirectory(std::string_view dosFolder)
{
    std::string path = hostPath(dosFolder);
    // An empty host path counts as a folder that cannot be entered.
    if (path.empty()) return -1;
    return ::chdir(path.c_str()) == 0 ? 0 : -1;
}

std::string currentDirectory()
{
    char buffer[PATH_MAX];
    // getcwd fails when the current folder has been removed, for example.
    return ::getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

}  // namespace quorvel::platform
