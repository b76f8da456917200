// The station's time zone (the TZ setting) as the orbit maths takes it, and
// the day number of a single instant through it.
#pragma once

#include <cstdint>

#include "orbit/day_number.h"

namespace quorvel::console {

class LocalZone final : public orbit::TimeZoneRule {
public:
    std::int32_t offsetWestAt(std::int32_t calendarSeconds) const override;
};

// The true UTC day number of an instant through the station's local time
// and the offset in force at that very instant (the zone asked each call;
// a search steps with orbit::SearchDayNumbers instead).
double dayNumberAt(std::int32_t calendarSeconds);

}  // namespace quorvel::console
