// How old the station's element sets are: the operator is told when the
// newest set of the satellites the station works has grown stale.
#pragma once

#include <optional>

#include "orbit/kep_set.h"
#include "station/priority_file.h"

namespace quorvel::scheduler {

// Element sets older than this many days are called stale.
inline constexpr int kStaleElementDays = 14;

// Whole days from the newest epoch among the sets that the priority file's
// satellites find (orbit::findKepSet) to the instant nowUtcDayNumber (an
// orbit day number); 0 for an epoch ahead of it. Nothing when none of the
// satellites has a set.
std::optional<int> stationElementAge(const orbit::KepTable& table, const PriorityTable& priorities,
                                     double nowUtcDayNumber);

}  // namespace quorvel::scheduler
