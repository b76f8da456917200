// File operations held beneath a drive's root; see drive_files.h.
#include "platform/drive_files.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "platform/dos_paths.h"

namespace quorvel::platform {

namespace {

// A path as the drive root it lies under and its part below that root
// ("." for the root itself).
struct Placed {
    std::string root;
    std::string relative;
};

std::string realPathOf(const std::string& path)
{
    char buffer[PATH_MAX];
    return ::realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

std::optional<std::string> partBelow(const std::string& path, const std::string& root)
{
    if (path == root) return std::string(".");
    std::string prefix = root == "/" ? root : root + "/";
    if (root.empty() || path.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
    return path.substr(prefix.size());
}

std::string withoutTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// The outermost drive holding the path, its root taken as mapped or as its
// real path (the host's current folder is always a real path); nothing when
// the path lies on no drive. Everything beneath the outermost root is
// reachable by a DOS name anyway.
std::optional<Placed> placeOnDrive(const std::string& path)
{
    std::string absolute = withoutTrailingSlashes(path);
    if (absolute.empty() || absolute[0] != '/') {
        char here[PATH_MAX];
        if (!::getcwd(here, sizeof here)) return std::nullopt;
        absolute = std::string(here) + "/" + absolute;
    }
    std::optional<Placed> best;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        std::string root = driveRoot(letter);
        if (root.empty()) continue;
        for (const std::string& form : {root, realPathOf(root)}) {
            std::optional<std::string> part = partBelow(absolute, form);
            if (part && (!best || form.size() < best->root.size())) best = Placed{form, *part};
        }
    }
    return best;
}

// Without openat2 (an older kernel, a filter that forbids it) or for an
// absolute link, which openat2 refuses beneath a root: the real path is
// checked to lie under the root's. A new file's folder is checked instead,
// and its name must not be a link.
int openCheckingRealPath(const Placed& placed, int flags, mode_t mode)
{
    std::string realRoot = realPathOf(placed.root);
    std::string path = placed.root + "/" + placed.relative;
    std::string real = realPathOf(path);
    if (!real.empty()) {
        if (realRoot.empty() || !partBelow(real, realRoot)) {
            errno = EXDEV;
            return -1;
        }
        return ::open(real.c_str(), flags | O_CLOEXEC, mode);
    }
    if (errno != ENOENT || (flags & O_CREAT) == 0) return -1;
    std::size_t slash = path.rfind('/');
    std::string folder = realPathOf(path.substr(0, slash));
    struct stat st {};
    if (folder.empty() || realRoot.empty() || !partBelow(folder, realRoot) || ::lstat(path.c_str(), &st) == 0) {
        errno = EXDEV;
        return -1;
    }
    return ::open((folder + path.substr(slash)).c_str(), flags | O_CLOEXEC | O_NOFOLLOW, mode);
}

int openBeneath(const Placed& placed, int flags, mode_t mode = 0)
{
    int root = ::open(placed.root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (root < 0) return -1;
    open_how how{};
    how.flags = static_cast<unsigned>(flags | O_CLOEXEC);
    how.mode = (flags & O_CREAT) != 0 ? mode : 0;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    long fd = ::syscall(SYS_openat2, root, placed.relative.c_str(), &how, sizeof how);
    int error = errno;
    ::close(root);
    if (fd < 0 && (error == ENOSYS || error == EPERM || error == EXDEV))
        return openCheckingRealPath(placed, flags, mode);
    errno = error;
    return static_cast<int>(fd);
}

// Opens a path held beneath its drive, or as it stands when on no drive.
int openOnItsDrive(const std::string& path, int flags, mode_t mode = 0)
{
    std::optional<Placed> placed = placeOnDrive(path);
    return placed ? openBeneath(*placed, flags, mode) : ::open(path.c_str(), flags | O_CLOEXEC, mode);
}

// A name's folder, opened beneath the drive, and the name within it: the
// *at calls then act on the name itself. A drive's root has no folder here.
class FolderOf {
public:
    explicit FolderOf(const std::string& path)
    {
        std::string trimmed = withoutTrailingSlashes(path);
        std::optional<Placed> placed = placeOnDrive(trimmed);
        std::string_view whole = placed ? std::string_view(placed->relative) : std::string_view(trimmed);
        if (placed && whole == ".") return;
        std::size_t slash = whole.rfind('/');
        name_ = std::string(slash == std::string_view::npos ? whole : whole.substr(slash + 1));
        std::string folder = slash == std::string_view::npos ? "."
                             : slash == 0                    ? "/"
                                                             : std::string(whole.substr(0, slash));
        int flags = O_PATH | O_DIRECTORY;
        fd_ = placed ? openBeneath({placed->root, folder}, flags) : ::open(folder.c_str(), flags | O_CLOEXEC);
    }
    ~FolderOf()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    FolderOf(const FolderOf&) = delete;
    FolderOf& operator=(const FolderOf&) = delete;

    bool opened() const { return fd_ >= 0 && !name_.empty(); }
    int fd() const { return fd_; }
    const char* name() const { return name_.c_str(); }

private:
    int fd_ = -1;
    std::string name_;
};

int openFlags(std::string_view mode)
{
    bool both = mode.find('+') != std::string_view::npos;
    switch (mode.empty() ? 'r' : mode.front()) {
    case 'w': return (both ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
    case 'a': return (both ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
    default: return both ? O_RDWR : O_RDONLY;
    }
}

}  // namespace

std::FILE* openOnDrive(const std::string& path, const char* mode)
{
    int fd = openOnItsDrive(path, openFlags(mode), 0666);
    if (fd < 0) return nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {  // a folder opens on the host, never as a DOS file
        ::close(fd);
        return nullptr;
    }
    std::FILE* file = ::fdopen(fd, mode);
    if (!file) ::close(fd);
    return file;
}

bool removeFromDrive(const std::string& path)
{
    FolderOf folder(path);
    return folder.opened() && ::unlinkat(folder.fd(), folder.name(), 0) == 0;
}

bool renameOnDrive(const std::string& from, const std::string& to)
{
    FolderOf source(from), target(to);
    return source.opened() && target.opened() &&
           ::renameat(source.fd(), source.name(), target.fd(), target.name()) == 0;
}

bool makeFolderOnDrive(const std::string& path)
{
    FolderOf folder(path);
    return folder.opened() && ::mkdirat(folder.fd(), folder.name(), 0777) == 0;
}

bool removeFolderFromDrive(const std::string& path)
{
    FolderOf folder(path);
    return folder.opened() && ::unlinkat(folder.fd(), folder.name(), AT_REMOVEDIR) == 0;
}

bool enterFolderOnDrive(const std::string& path)
{
    int fd = openOnItsDrive(path, O_PATH | O_DIRECTORY);
    if (fd < 0) return false;
    bool entered = ::fchdir(fd) == 0;
    ::close(fd);
    return entered;
}

bool isSymbolicLink(const std::string& path)
{
    struct stat st {};
    return ::lstat(withoutTrailingSlashes(path).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

}  // namespace quorvel::platform
