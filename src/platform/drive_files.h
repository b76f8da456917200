// The command interpreter's file operations on host paths mapped from DOS
// names (hostPath, findFiles). Each resolves its path beneath the root of
// the drive the path lies on, so a symbolic link never takes it outside the
// station's drives: a link to elsewhere on the drive is followed, one that
// leads out is refused (the call fails). A path that lies on no drive (the
// host's NUL device, or any path while the current folder is on no drive)
// is used as it stands.
#pragma once

#include <cstdio>
#include <string>

namespace quorvel::platform {

// Opens a file (std::fopen modes), closed on exec: the interpreter's
// redirections reach a child through the descriptors it is handed, never
// by inheritance.
std::FILE* openOnDrive(const std::string& path, const char* mode);
// Removes a file's name; for a symbolic link the link itself, never what it points to.
bool removeFromDrive(const std::string& path);
bool renameOnDrive(const std::string& from, const std::string& to);
bool makeFolderOnDrive(const std::string& path);      // false when it could not be made
bool removeFolderFromDrive(const std::string& path);  // an empty folder only; false when it stays
bool enterFolderOnDrive(const std::string& path);     // makes it the host's current folder
bool isSymbolicLink(const std::string& path);         // the name itself is a link (dangling or not)

}  // namespace quorvel::platform
