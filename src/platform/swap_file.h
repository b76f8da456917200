// The disk side of swapping a child program's parent out: whether a folder's
// device may take a swap file of a given size, creating the file so that
// only this process writes it and no child inherits it, and removing it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace quorvel::platform {

// Bytes free to an ordinary user on the device holding folder; -1 when unknown.
std::int64_t freeBytes(const std::string& folder);
// True when folder lies on a device the kernel marks removable (diskettes,
// card readers, USB sticks): a swap file there is refused.
bool onRemovableDevice(const std::string& folder);
// True when a swap file of size bytes may go into folder: a fixed device with
// more than size bytes free.
bool folderTakesSwapFile(const std::string& folder, std::int64_t size);

// Creates (or truncates) hostPath for reading and writing, owner-only and
// closed on exec; a read-only file of that name is made writable first, and
// a symbolic link of that name is refused (nullptr), never followed.
std::FILE* createSwapFile(const std::string& hostPath);
// Closes file and deletes hostPath when it is a regular file (never a device
// or a folder that happened to carry the name).
void deleteSwapFile(std::FILE* file, const std::string& hostPath);

}  // namespace quorvel::platform
