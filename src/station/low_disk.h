// When the station folder's disk counts as low: below this the next saves
// of the schedule and the state files may fail. Quorvel's border notice and
// the status page use the one figure (quorvel-station's low_disk_kb too).
#pragma once

#include <cstdint>

namespace quorvel::scheduler {

inline constexpr std::uint64_t kLowDiskBytes = 1024 * 1024;

}  // namespace quorvel::scheduler
