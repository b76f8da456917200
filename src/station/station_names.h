// Names of the station's batch and configuration files, which take the
// suffix letter behind their root so that several stations can share one
// directory.
#pragma once

#include <string>
#include <string_view>

namespace quorvel::scheduler {

// root, the suffix letter (none when 0) and the extension: "daily" 'B'
// ".bat" is "dailyB.bat".
inline std::string suffixedName(std::string_view root, char suffix, std::string_view extension)
{
    std::string name(root);
    if (suffix) name += suffix;
    name += extension;
    return name;
}

}  // namespace quorvel::scheduler
