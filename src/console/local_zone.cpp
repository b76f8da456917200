// The station's time zone; see local_zone.h.
#include "console/local_zone.h"

#include "platform/civil_time.h"

namespace quorvel::console {

std::int32_t LocalZone::offsetWestAt(std::int32_t calendarSeconds) const
{
    return platform::zoneOffsetAt(calendarSeconds);
}

double dayNumberAt(std::int32_t calendarSeconds)
{
    // Both calls get the same instant, so the local time and the offset belong to the same side of
    // a daylight-saving change.
    return orbit::utcDayNumber(platform::localBreakdown(calendarSeconds), platform::zoneOffsetAt(calendarSeconds));
}

}  // namespace quorvel::console
