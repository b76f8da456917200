// Stale element sets noticed on the main screen: while the newest set of
// the station's satellites is kStaleElementDays or more whole days old, the
// bottom border of the pass or satellite window carries its age. Nothing
// waits for it, and it sits on the one row no prompt of the main screen uses.
#pragma once

#include <cstdint>
#include <string>

#include "orbit/kep_set.h"
#include "station/priority_file.h"

namespace quorvel::scheduler {

struct Station;

// "Element sets 17 days old", or "" while the sets are fresh or none of the
// satellites has one.
std::string elementAgeNotice(const orbit::KepTable& table, const PriorityTable& priorities, std::int32_t now);

// Draws the notice into the window's bottom border (row 25); the border
// itself stays as drawn when there is nothing to say. Called with the status
// lines, so it follows reloads of the sets and the passing days.
void drawElementAgeNotice(Station& station, std::int32_t now);

}  // namespace quorvel::scheduler
