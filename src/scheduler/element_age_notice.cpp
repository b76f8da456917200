// The stale-elements notice; see element_age_notice.h.
#include "scheduler/element_age_notice.h"

#include "console/local_zone.h"
#include "console/toolkit.h"
#include "station/element_age.h"

namespace quorvel::scheduler {

// Turns the current time into a day number, asks for the age of the station's element sets, and
// words a notice once that age reaches kStaleElementDays; otherwise returns an empty string.
std::string elementAgeNotice(const orbit::KepTable& table, const PriorityTable& priorities, std::int32_t now)
{
    std::optional<int> age = stationElementAge(table, priorities, console::dayNumberAt(now));
    if (!age || *age < kStaleElementDays) return {};
    return console::formatLine("Element sets %d days old", *age);
}

}  // namespace quorvel::scheduler
