// Age of the station's element sets; see element_age.h.
#include "station/element_age.h"

#include <cmath>

#include "orbit/day_number.h"

namespace quorvel::scheduler {

std::optional<int> stationElementAge(const orbit::KepTable& table, const PriorityTable& priorities,
                                     double nowUtcDayNumber)
{
    std::optional<double> newest;
    for (const SatellitePriority& entry : priorities.entries) {
        int index = orbit::findKepSet(table, entry.satName);
        if (index < 0) continue;
        double epoch = orbit::epochDayNumber(table.sets[static_cast<std::size_t>(index)].epoch);
        if (!newest || epoch > *newest) newest = epoch;
    }
    if (!newest || !std::isfinite(nowUtcDayNumber)) return std::nullopt;
    double days = std::floor(nowUtcDayNumber - *newest);
    if (days <= 0) return 0;
    // A garbage epoch far in the past reads as very old, not as an overflow.
    return days > 1e6 ? 1000000 : static_cast<int>(days);
}

}  // namespace quorvel::scheduler
