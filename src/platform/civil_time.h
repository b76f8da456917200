// Local time through the C library and the TZ setting. These are pure
// conversions (they never read the clock), kept here because only the
// platform layer talks to the C library's time functions.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

namespace quorvel::platform {

std::tm localBreakdown(std::int32_t calendarSeconds);
std::tm utcBreakdown(std::int32_t calendarSeconds);
// The library's local-time conversion (mktime); tm_isdst is left to the library.
std::int32_t fromLocalBreakdown(std::tm local);
// The instants a local time stands for, earlier first: two in the hour the
// clocks repeat when daylight saving ends, else one (both the same; a time
// the clocks skip is moved on as the library does).
struct LocalReadings {
    std::int32_t earlier = 0;
    std::int32_t later = 0;
};
LocalReadings localReadings(const std::tm& local);
std::int32_t fromUtcBreakdown(std::tm utc);
// Seconds west of UTC in force at that instant (daylight saving included).
std::int32_t zoneOffsetAt(std::int32_t calendarSeconds);
// The standard 24-character date text, "Wed Dec 16 05:28:20 2026\n".
std::string standardDateText(std::int32_t calendarSeconds);
// Re-reads TZ (after a test or the program changed it).
void reloadTimeZone();

}  // namespace quorvel::platform
