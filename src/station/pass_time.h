// The time forms the schedule's files, window and log write (HHMMSS,
// HH:MM:SS and DDMONYY in local time) and the few calendar steps they need
// beyond the console's time texts.
#pragma once

#include <cstdint>
#include <string>

namespace quorvel::scheduler {

std::string compactTimeText(std::int32_t time);  // "HHMMSS"
std::string colonTimeText(std::int32_t time);    // "HH:MM:SS"
std::string passDateText(std::int32_t time);     // "DDMONYY", month in capitals

// The same time of day one calendar day later, in local time (a daylight
// saving change in between leaves the clock reading alone) or in UTC.
std::int32_t sameTimeNextDay(std::int32_t time, bool utc);

// Minutes after local midnight of an instant.
int localMinuteOfDay(std::int32_t time);

// Local time minus UTC in whole hours at that instant, truncated.
int utcOffsetHours(std::int32_t time);

}  // namespace quorvel::scheduler
