// The host file operations made on host paths (already mapped from DOS
// names): whole files, file identity, modification times, folders, and
// files that started programs do not inherit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel::platform {

bool hostPathExists(const std::string& path);  // a file or folder of that path
// Why the file at path is there but cannot be read ("Permission denied",
// "Is a directory", "not a regular file" for a pipe or a device, whose
// reading could block); empty when nothing is there, or a plain file that
// reads. Settings files are checked with it first, so that one that cannot
// be read is never taken for a missing one.
std::string unreadableReason(const std::string& path);
// The folder part of a path ("." without one, "/" for the root) and its last name.
std::string hostFolderOf(const std::string& path);
std::string hostBaseOf(const std::string& path);
// The whole file, at most limit bytes; nothing when it cannot be read or is larger.
std::optional<std::string> readHostFile(const std::string& path,
                                        std::size_t limit = std::numeric_limits<std::size_t>::max());
// The last bytes of a file, at most maxBytes, starting after a line end when
// the file is longer; nothing when it cannot be read.
std::optional<std::string> readHostFileTail(const std::string& path, std::size_t maxBytes);
// Creates or truncates the file with these bytes; false when any step failed.
bool writeHostFile(const std::string& path, std::string_view bytes);

// Both paths exist and name one file or folder (the same device and inode).
bool sameHostFile(const std::string& a, const std::string& b);
// Gives to the modification time of from; nothing when either cannot be reached.
void copyModificationTime(const std::string& from, const std::string& to);
// What tells a reader that a file changed: which file the path names (a
// replacement by rename is another one), its size and modification time.
struct HostFileChange {
    bool exists = false;
    std::uint64_t device = 0, inode = 0;
    std::int64_t size = 0, modifiedNs = 0;
    bool operator==(const HostFileChange&) const = default;
};
HostFileChange hostFileChange(const std::string& path);
// Bytes an unprivileged user may still write on the file system of path;
// nothing when it cannot be asked.
std::optional<std::uint64_t> hostFreeBytes(const std::string& path);

bool makeHostFolder(const std::string& path);    // false when it could not be made
bool removeHostFolder(const std::string& path);  // an empty folder only; false when it stays

// An anonymous temporary file, closed on exec: the interpreter's pipe files
// reach a child through the descriptors it is handed, never by inheritance.
std::FILE* openUninheritedTemporary();

const char* nullDevicePath();  // the host's file for DOS's NUL device

}  // namespace quorvel::platform
