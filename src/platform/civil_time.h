// Local time through the C library and the TZ setting. These are pure
// conversions (they never read the clock), kept here because only the
// platform layer talks to the C library's time functions.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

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

// The zone's offset changes over the instants asked about, found once (a
// library look-up every six hours and a halving search at each change) and
// kept, so that a file of local times (the pass file) reads each by
// arithmetic instead of the library's search per field. readings gives
// localReadings' answer: a time with one reading from the kept offsets; the
// few in an hour the clocks skip or repeat from the library itself, as
// before. Changes less than six hours apart are not seen.
class ZoneTransitions {
public:
    LocalReadings readings(const std::tm& local);

private:
    void cover(std::int64_t from, std::int64_t until);
    void extendUp(std::int64_t until);
    void extendDown(std::int64_t from);
    std::int64_t changeBetween(std::int64_t before, std::int64_t after) const;
    std::int32_t eastOffsetAt(std::int64_t instant) const;

    // Instants covered, [low_, high_]; the offset east of UTC in force from
    // each instant on, first the one at low_.
    std::int64_t low_ = 0, high_ = -1;
    std::vector<std::pair<std::int64_t, std::int32_t>> offsets_;
};
std::int32_t fromUtcBreakdown(std::tm utc);
// Seconds west of UTC in force at that instant (daylight saving included).
std::int32_t zoneOffsetAt(std::int32_t calendarSeconds);
// The standard 24-character date text, "Wed Dec 16 05:28:20 2026\n".
std::string standardDateText(std::int32_t calendarSeconds);
// Re-reads TZ (after a test or the program changed it).
void reloadTimeZone();

}  // namespace quorvel::platform
