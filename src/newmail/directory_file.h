// PB's directory file PRC_DL1.CSV, one line per file on the satellite with
// every field in double quotes: the fields the monitor shows (file number,
// sender, destination, title), cut to their widths, and the matching lines
// of one satellite's file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::newmail {

inline constexpr std::size_t kMaxDirectoryRecords = 150;  // over all satellites together
inline constexpr std::size_t kDirectoryLineLength = 299;
inline constexpr std::size_t kFileNumberWidth = 7, kSenderWidth = 9, kDestinationWidth = 199, kTitleWidth = 99;

struct DirectoryRecord {
    std::string fileNumber;   // field 1
    std::string sender;       // field 3
    std::string destination;  // field 5
    std::string title;        // field 7
    int satellite = 0;        // index of the satellite entry the file belongs to
};

// The fields of one line; missing fields stay empty.
DirectoryRecord parseDirectoryLine(std::string_view line);

// Appends the lines of the directory file whose destination holds the
// callsign (exact substring) until the file ends, an empty line comes or
// records hold kMaxDirectoryRecords. A missing file adds nothing.
void readMatchingRecords(std::string_view dosName, std::string_view callsign, int satellite,
                         std::vector<DirectoryRecord>& records);

}  // namespace quorvel::newmail
