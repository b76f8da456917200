// The host file operations the command interpreter makes on host paths
// (already mapped from DOS names): file identity, modification times,
// folders, and files that started programs do not inherit.
#pragma once

#include <cstdio>
#include <string>

namespace quorvel::platform {

// Both paths exist and name one file or folder (the same device and inode).
bool sameHostFile(const std::string& a, const std::string& b);
// Gives to the modification time of from; nothing when either cannot be reached.
void copyModificationTime(const std::string& from, const std::string& to);
bool makeHostFolder(const std::string& path);    // false when it could not be made
bool removeHostFolder(const std::string& path);  // an empty folder only; false when it stays

// Opens a host file (std::fopen modes), or an anonymous temporary file,
// closed on exec: the interpreter's redirections and pipe files reach a
// child through the descriptors it is handed, never by inheritance.
std::FILE* openUninherited(const std::string& path, const char* mode);
std::FILE* openUninheritedTemporary();

const char* nullDevicePath();  // the host's file for DOS's NUL device

}  // namespace quorvel::platform
