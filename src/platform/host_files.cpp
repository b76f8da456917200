// Host file operations on host paths; see host_files.h.
#include "platform/host_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace quorvel::platform {

namespace {

std::FILE* keptFromChildren(std::FILE* file)
{
    // A null file passes straight through, so a failed open reaches the caller unchanged.
    if (file) ::fcntl(::fileno(file), F_SETFD, FD_CLOEXEC);
    return file;
}

}  // namespace

bool sameHostFile(const std::string& a, const std::string& b)
{
    struct stat sa {
    }, sb{};
    // Inode numbers are unique only within one device, so both must agree. stat follows symbolic
    // links, so a link and its target count as the same file.
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

void copyModificationTime(const std::string& from, const std::string& to)
{
    // The error_code overloads keep a failure from throwing; when is used only if the first call
    // succeeded.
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
    // Only ENOENT counts as nothing there. Other failures, such as a folder that may not be
    // searched, are reported as a reason.
    if (::stat(path.c_str(), &st) != 0) return errno == ENOENT ? "" : std::strerror(errno);
    if (S_ISDIR(st.st_mode)) return std::strerror(EISDIR);
    if (!S_ISREG(st.st_mode)) return "not a regular file";
    // O_NONBLOCK keeps the open from hanging if a pipe takes the file's place after the stat.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::strerror(errno);
    char byte;
    // Reading a byte brings out errors that opening alone does not show. An empty file returns 0
    // and counts as readable. The reason is stored before close, which may change errno.
    std::string reason = ::read(fd, &byte, 1) < 0 ? std::strerror(errno) : "";
    ::close(fd);
    return reason;
}

std::string hostFolderOf(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    // "/etc" gives "/", "a/b" gives "a", and "a/" also gives "a", with an empty base name from
    // hostBaseOf.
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
    // The loop stops once the limit is passed, so an oversized file costs at most about one block
    // beyond it. With a limit of 10, a file of 10 bytes is returned and one of 11 is refused.
    bool whole = !std::ferror(file) && bytes.size() <= limit;
    std::fclose(file);
    return whole ? std::optional<std::string>(std::move(bytes)) : std::nullopt;
}

std::optional<std::string> readHostFileTail(const std::string& path, std::size_t maxBytes)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return std::nullopt;
    struct stat st {};
    bool cut = ::fstat(::fileno(file), &st) == 0 && st.st_size > 0 && static_cast<std::uint64_t>(st.st_size) > maxBytes;
    // For a file of 100 bytes and maxBytes 40, reading starts at offset 60.
    if (cut) std::fseek(file, static_cast<long>(static_cast<std::uint64_t>(st.st_size) - maxBytes), SEEK_SET);
    std::string bytes(maxBytes, '\0');
    std::size_t got = std::fread(bytes.data(), 1, maxBytes, file);
    bool good = !std::ferror(file);
    std::fclose(file);
    if (!good) return std::nullopt;
    bytes.resize(got);
    if (cut) {
        std::size_t lineEnd = bytes.find('\n');
        // The first line is dropped even if the cut fell exactly on its start, since the byte
        // before is not looked at. Without any line end in the tail the result is empty, not
        // nullopt.
        bytes.erase(0, lineEnd == std::string::npos ? bytes.size() : lineEnd + 1);
    }
    return bytes;
}

HostFileChange hostFileChange(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    // Seconds and nanoseconds are joined into one count, so two writes within the same second can
    // still differ. Paths that cannot be reached all give the default record and compare equal.
    return HostFileChange{true, static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                          static_cast<std::int64_t>(st.st_size),
                          static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

std::optional<std::uint64_t> hostFreeBytes(const std::string& path)
{
    struct statvfs fs {};
    if (::statvfs(path.c_str(), &fs) != 0) return std::nullopt;
    // f_bavail counts blocks of f_frsize bytes; widening it first keeps the product in 64 bits.
    return static_cast<std::uint64_t>(fs.f_bavail) * fs.f_frsize;
}

bool writeHostFile(const std::string& path, std::string_view bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    bool good = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose comes first so the file is closed even after a short write; it also flushes the
    // buffer, so a full disk may show only here.
    return std::fclose(file) == 0 && good;
}

bool makeHostFolder(const std::string& path) { return ::mkdir(path.c_str(), 0777) == 0; }

std::FILE* openUninheritedTemporary() { return keptFromChildren(std::tmpfile()); }

const char* nullDevicePath() { return "/dev/null"; }

}  // namespace quorvel::platform
