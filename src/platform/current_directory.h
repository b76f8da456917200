// The process's current directory, named the DOS way (drive letters and
// backslashes go through hostPath, files.h).
#pragma once

#include <string>
#include <string_view>

namespace quorvel::platform {

int changeDirectory(std::string_view dosFolder);  // 0, or -1 when it cannot be entered
std::string currentDirectory();                   // host path; empty when unknown

}  // namespace quorvel::platform
