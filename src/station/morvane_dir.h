// morvane.dir (morvane%c.dir with the suffix letter): the operator's table
// of Morvane configurations, one satellite per line: the satellite's name
// (in double quotes when it holds blanks), the configuration file name and,
// optionally, further Morvane arguments in double quotes. ";" starts a
// comment line.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvel::scheduler {

struct MorvaneDirEntry {
    std::string satelliteName;
    std::string configName;
    std::string arguments;  // the quoted text; a single blank when the line has none
};

std::string morvaneDirFileName(char suffix);

// One line read; nothing for a comment, an empty line, an unclosed quote
// and a line without a configuration name.
std::optional<MorvaneDirEntry> parseMorvaneDirLine(std::string_view line);

// The first line whose satellite has the given Morvane root (by
// sameSatelliteRoot); nothing when there is none or no file.
std::optional<MorvaneDirEntry> lookupMorvaneDir(std::string_view root, char suffix);

}  // namespace quorvel::scheduler
