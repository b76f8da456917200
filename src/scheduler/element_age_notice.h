// Stale element sets noticed on the main screen: while the newest set of
// the station's satellites is kStaleElementDays or more whole days old, the
// bottom border of the pass or satellite window carries its age
// (border_notices.h draws it).
#pragma once

#include <cstdint>
#include <string>

#include "orbit/kep_set.h"
#include "station/priority_file.h"

namespace quorvel::scheduler {

// "Element sets 17 days old", or "" while the sets are fresh or none of the
// satellites has one.
std::string elementAgeNotice(const orbit::KepTable& table, const PriorityTable& priorities, std::int32_t now);

}  // namespace quorvel::scheduler
