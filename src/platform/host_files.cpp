// Host file operations on host paths; see host_files.h.
#include "platform/host_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace quorvel::platform {

namespace {

std::FILE* keptFromChildren(std::FILE* file)
{
    if (file) ::fcntl(::fileno(file), F_SETFD, FD_CLOEXEC);
    return file;
}

}  // namespace

bool sameHostFile(const std::string& a, const std::string& b)
{
    struct stat sa {
    }, sb{};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

void copyModificationTime(const std::string& from, const std::string& to)
{
    std::error_code ignored;
    auto when = std::filesystem::last_write_time(from, ignored);
    if (!ignored) std::filesystem::last_write_time(to, when, ignored);
}

bool makeHostFolder(const std::string& path) { return ::mkdir(path.c_str(), 0777) == 0; }

bool removeHostFolder(const std::string& path) { return ::rmdir(path.c_str()) == 0; }

std::FILE* openUninherited(const std::string& path, const char* mode)
{
    return keptFromChildren(std::fopen(path.c_str(), mode));
}

std::FILE* openUninheritedTemporary() { return keptFromChildren(std::tmpfile()); }

const char* nullDevicePath() { return "/dev/null"; }

}  // namespace quorvel::platform
