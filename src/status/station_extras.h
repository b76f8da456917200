// What the page shows beside the station folder's own files: the free space
// on the station's disk and the tail of the station loop's log file. Both
// are small readers of their own, kept apart so that they can follow the
// station loop's own rules for these once it has them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/host_files.h"
#include "station/low_disk.h"

namespace quorvel::status {

struct DiskState {
    std::optional<std::uint64_t> freeBytes;  // nothing when the file system cannot be asked
    bool low = false;
};
DiskState readDiskState(const std::string& hostFolder);

// The non-empty lines of a text, trailing blanks and CR removed, the last
// count of them, oldest first.
std::vector<std::string> lastLines(const std::string& text, std::size_t count);

inline constexpr std::size_t kLoopLogLines = 20;

// The station loop's log file (the one QUORVEL_STATION_LOG names for it),
// its last lines, read again only when the file changed.
class LoopLogTail {
public:
    explicit LoopLogTail(std::string hostPath) : path_(std::move(hostPath)) {}
    const std::string& path() const { return path_; }
    bool readable() const { return readable_; }
    const std::vector<std::string>& lines();

private:
    std::string path_;
    platform::HostFileChange seen_;
    bool readOnce_ = false, readable_ = false;
    std::vector<std::string> lines_;
};

}  // namespace quorvel::status
