// Swap file on disk; see swap_file.h.
#include "platform/swap_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <fstream>

namespace quorvel::platform {

std::int64_t freeBytes(const std::string& folder)
{
    // An empty folder means the current one, here and in onRemovableDevice.
    struct statvfs fs {};
    if (::statvfs(folder.empty() ? "." : folder.c_str(), &fs) != 0) return -1;
    // f_bavail counts blocks of f_frsize bytes: 1000 blocks of 4096 give 4096000. Both are widened
    // before multiplying.
    return static_cast<std::int64_t>(fs.f_bavail) * static_cast<std::int64_t>(fs.f_frsize);
}

bool onRemovableDevice(const std::string& folder)
{
    struct stat st {};
    if (::stat(folder.empty() ? "." : folder.c_str(), &st) != 0) return false;
    std::string device = "/sys/dev/block/" + std::to_string(major(st.st_dev)) + ":" + std::to_string(minor(st.st_dev));
    // A partition has no flag of its own; its whole disk one level up has it.
    for (const char* flag : {"/removable", "/../removable"}) {
        std::ifstream in(device + flag);
        char c = 0;
        // A flag file that is missing fails the read and the next path is tried; with neither, the
        // device counts as fixed.
        if (in.get(c)) return c == '1';
    }
    return false;
}

bool folderTakesSwapFile(const std::string& folder, std::int64_t size)
{
    // An unknown free space comes back as -1, which is not above a size of 0 or more, so the
    // folder is refused.
    return !onRemovableDevice(folder) && freeBytes(folder) > size;
}

std::FILE* createSwapFile(const std::string& hostPath)
{
    struct stat st {};
    // open applies its mode only to a file it creates; an existing one gets owner-only access
    // here.
    if (::lstat(hostPath.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::chmod(hostPath.c_str(), S_IRUSR | S_IWUSR);
    int fd = ::open(hostPath.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
    if (fd < 0) return nullptr;
    std::FILE* file = ::fdopen(fd, "w+b");
    // Without a FILE to own it, the descriptor must be closed here.
    if (!file) ::close(fd);
    return file;
}

void deleteSwapFile(std::FILE* file, const std::string& hostPath)
{
    if (file) std::fclose(file);
    struct stat st {};
    if (!hostPath.empty() && ::lstat(hostPath.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(hostPath.c_str());
}

}  // namespace quorvel::platform
