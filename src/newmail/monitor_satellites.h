// The satellites the message monitor looks at: name and working directory of
// each entry of the scheduler's priority file, read the monitor's own way
// (always quorvel.pri, names in small letters, the other fields skipped).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorvel::newmail {

inline constexpr std::size_t kMaxMonitorSatellites = 15;
inline constexpr std::size_t kSatelliteNameWidth = 20;  // the last 20 characters of a longer name
inline constexpr std::size_t kDirectoryWidth = 39;
inline constexpr std::size_t kPriorityLineLength = 99;

struct MonitorSatellite {
    std::string name;       // small letters, at most 20 characters
    std::string directory;  // DOS name of PB's working directory, "" when the line has none
};

// One priority-file line; false for comments, empty lines, lines without a
// name and a quoted name that is never closed.
bool parseMonitorSatellite(std::string_view line, MonitorSatellite& out);

// The entries of the file in file order, at most 15; none when it is missing.
std::vector<MonitorSatellite> readMonitorSatellites(std::string_view priorityFile);

}  // namespace quorvel::newmail
