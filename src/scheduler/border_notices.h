// What the operator should know before it stops the station, shown in the
// bottom border of the pass or satellite window (row 25): little free space
// on the station folder's disk, and stale element sets (element_age_notice.h).
// Nothing waits for them, and they sit on the one row no prompt of the main
// screen uses.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "station/low_disk.h"

namespace quorvel::scheduler {

struct Station;

// "Disk 512 KB free" below kLowDiskBytes, else "" (also when the free space
// cannot be told).
std::string lowDiskNotice(std::optional<std::uint64_t> freeBytes);

// Draws the notices side by side, right-aligned in the border; the border
// itself stays as drawn when there is nothing to say. Called with the status
// lines, so it follows a disk that fills or empties, reloads of the sets
// and the passing days.
void drawBorderNotices(Station& station, std::int32_t now);

}  // namespace quorvel::scheduler
