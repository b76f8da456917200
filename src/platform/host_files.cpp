// Host file operations on host paths; see host_files.h.
#include "platform/host_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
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

bool hostPathExists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

std::string unreadableReason(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return errno == ENOENT ? "" : std::strerror(errno);
    if (S_ISDIR(st.st_mode)) return std::strerror(EISDIR);
    if (!S_ISREG(st.st_mode)) return "not a regular file";
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::strerror(errno);
    char byte;
    std::string reason = ::read(fd, &byte, 1) < 0 ? std::strerror(errno) : "";
    ::close(fd);
    return reason;
}

std::string hostFolderOf(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string hostBaseOf(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::optional<std::string> readHostFile(const std::string& path, std::size_t limit)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return std::nullopt;
    std::string bytes;
    char block[32768];
    std::size_t got = 0;
    while (bytes.size() <= limit && (got = std::fread(block, 1, sizeof block, file)) > 0) bytes.append(block, got);
    bool whole = !std::ferror(file) && bytes.size() <= limit;
    std::fclose(file);
    return whole ? std::optional<std::string>(std::move(bytes)) : std::nullopt;
}

bool writeHostFile(const std::string& path, std::string_view bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    bool good = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && good;
}

bool makeHostFolder(const std::string& path) { return ::mkdir(path.c_str(), 0777) == 0; }

std::FILE* openUninheritedTemporary() { return keptFromChildren(std::tmpfile()); }

const char* nullDevicePath() { return "/dev/null"; }

}  // namespace quorvel::platform
