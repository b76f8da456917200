// Local time conversions through the C library; see civil_time.h.
#include "platform/civil_time.h"

#include <algorithm>
#include <cstdio>

namespace quorvel::platform {

std::tm localBreakdown(std::int32_t calendarSeconds)
{
    // The reentrant form used next takes a pointer to a time_t, so the 32-bit count is widened
    // into a local first. The result goes into this call's own struct, not the C library's shared
    // buffer.
    std::time_t t = calendarSeconds;
    std::tm out{};
    ::localtime_r(&t, &out);
    return out;
}

std::tm utcBreakdown(std::int32_t calendarSeconds)
{
    std::time_t t = calendarSeconds;
    std::tm out{};
    ::gmtime_r(&t, &out);
    return out;
}

std::int32_t fromLocalBreakdown(std::tm local)
{
    // A negative value makes mktime decide whether daylight saving applies. A caller's leftover 0
    // would have a summer time read as standard time.
    local.tm_isdst = -1;
    return static_cast<std::int32_t>(std::mktime(&local));
}

namespace {

// Compares only the six displayed fields, since tm_isdst and the offset may differ between two
// instants that show the same time.
bool sameWallClock(const std::tm& a, const std::tm& b)
{
    return a.tm_year == b.tm_year && a.tm_mon == b.tm_mon && a.tm_mday == b.tm_mday && a.tm_hour == b.tm_hour &&
           a.tm_min == b.tm_min && a.tm_sec == b.tm_sec;
}

}  // namespace

LocalReadings localReadings(const std::tm& local)
{
    std::int32_t chosen = fromLocalBreakdown(local);
    // Both start as the library's own choice, which stands when neither question below gives a
    // matching clock, as for a skipped time.
    LocalReadings readings{chosen, chosen};
    // Asked with daylight saving off and then on, the library gives each
    // reading the wall clock really shows; the other answer is an hour off.
    for (int dst : {0, 1}) {
        std::tm asked = local;
        asked.tm_isdst = dst;
        auto reading = static_cast<std::int32_t>(std::mktime(&asked));
        if (!sameWallClock(localBreakdown(reading), local)) continue;
        readings.earlier = std::min(readings.earlier, reading);
        readings.later = std::max(readings.later, reading);
    }
    return readings;
}

namespace {

constexpr std::int64_t kProbeSeconds = 6 * 3600;
// Every offset in the zone database lies within this of UTC.
constexpr std::int64_t kWidestOffset = 16 * 3600;

std::int64_t eastOffsetOfLibrary(std::int64_t instant)
{
    std::time_t t = instant;
    std::tm out{};
    ::localtime_r(&t, &out);
    return out.tm_gmtoff;
}

// Seconds from 1970-01-01 of a proleptic Gregorian date and time of day
// (month 0 to 11, as in std::tm).
std::int64_t wallSeconds(const std::tm& local)
{
    std::int64_t year = 1900 + static_cast<std::int64_t>(local.tm_year);
    std::int64_t month = local.tm_mon + 1;
    // January and February count as months of the previous year, so a leap day falls at the year's
    // end. For 1 January 1970 this gives year 1969, era 4, yearOfEra 369, dayOfYear 306, dayOfEra
    // 135080 and finally day 0.
    year -= month <= 2 ? 1 : 0;
    // Division truncates towards zero, so negative years are shifted first to round down.
    std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    std::int64_t yearOfEra = year - era * 400;
    std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + local.tm_mday - 1;
    std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    std::int64_t days = era * 146097 + dayOfEra - 719468;
    return days * 86400 + local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
}

}  // namespace

LocalReadings ZoneTransitions::readings(const std::tm& local)
{
    std::int64_t wall = wallSeconds(local);
    // Must come before the loop: it fills offsets_ with every offset that could turn this wall
    // time into an instant.
    cover(wall - kWidestOffset, wall + kWidestOffset);
    // An instant shows the wall clock when the offset in force there is the
    // one it was worked out with.
    int found = 0;
    std::int64_t reading = 0;
    for (const auto& [from, east] : offsets_) {
        std::int64_t candidate = wall - east;
        if (candidate < low_ || candidate > high_ || eastOffsetAt(candidate) != east) continue;
        // An offset can recur in the list, as each winter's does, and gives the same candidate
        // again; that counts once.
        if (found == 0 || candidate != reading) ++found;
        reading = candidate;
    }
    // None found means a skipped time, several a repeated one. If clocks drop from 7200 to 3600
    // east at T, wall time T+5400 fits both T-1800 and T+1800.
    if (found != 1 || reading < INT32_MIN || reading > INT32_MAX) return localReadings(local);
    auto instant = static_cast<std::int32_t>(reading);
    return {instant, instant};
}

std::int32_t ZoneTransitions::eastOffsetAt(std::int64_t instant) const
{
    // Finds the first change strictly later than the instant, so an instant exactly on a change
    // gets the new offset.
    auto after = std::upper_bound(offsets_.begin(), offsets_.end(), instant,
                                  [](std::int64_t t, const auto& change) { return t < change.first; });
    return after == offsets_.begin() ? offsets_.front().second : std::prev(after)->second;
}

void ZoneTransitions::cover(std::int64_t from, std::int64_t until)
{
    if (offsets_.empty()) {
        low_ = high_ = from;
        offsets_.push_back({from, static_cast<std::int32_t>(eastOffsetOfLibrary(from))});
    }
    if (until > high_) extendUp(until);
    if (from < low_) extendDown(from);
}

// The first instant of the new offset, with before and after in force on
// either side of it.
std::int64_t ZoneTransitions::changeBetween(std::int64_t before, std::int64_t after) const
{
    std::int64_t offsetBefore = eastOffsetOfLibrary(before);
    // Keeps the old offset at before and a different one at after; a six-hour gap closes in about
    // 15 halvings.
    while (after - before > 1) {
        std::int64_t middle = before + (after - before) / 2;
        (eastOffsetOfLibrary(middle) == offsetBefore ? before : after) = middle;
    }
    return after;
}

void ZoneTransitions::extendUp(std::int64_t until)
{
    while (high_ < until) {
        std::int64_t next = std::min(high_ + kProbeSeconds, until);
        auto east = static_cast<std::int32_t>(eastOffsetOfLibrary(next));
        // high_ must still be the previous probe here, as it bounds the search from below.
        if (east != offsets_.back().second) offsets_.push_back({changeBetween(high_, next), east});
        high_ = next;
    }
}

void ZoneTransitions::extendDown(std::int64_t from)
{
    while (low_ > from) {
        std::int64_t next = std::max(low_ - kProbeSeconds, from);
        auto east = static_cast<std::int32_t>(eastOffsetOfLibrary(next));
        if (east != offsets_.front().second) {
            // The front entry began at low_, merely the edge of coverage; its real start is now
            // known, and the older offset goes in ahead of it.
            offsets_.front().first = changeBetween(next, low_);
            offsets_.insert(offsets_.begin(), {next, east});
        }
        offsets_.front().first = next;
        low_ = next;
    }
}

std::int32_t fromUtcBreakdown(std::tm utc) { return static_cast<std::int32_t>(::timegm(&utc)); }

std::int32_t zoneOffsetAt(std::int32_t calendarSeconds)
{
    // tm_gmtoff counts east as positive, so one hour east gives -3600.
    return static_cast<std::int32_t>(-localBreakdown(calendarSeconds).tm_gmtoff);
}

std::string standardDateText(std::int32_t calendarSeconds)
{
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm t = localBreakdown(calendarSeconds);
    char text[64];
    // The day is padded to three columns, which supplies the space after the month and keeps the
    // length the same for one-digit days.
    std::snprintf(text, sizeof text, "%.3s %.3s%3d %.2d:%.2d:%.2d %d\n", days[t.tm_wday % 7], months[t.tm_mon % 12],
                  t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, 1900 + t.tm_year);
    return text;
}

void reloadTimeZone() { ::tzset(); }

}  // namespace quorvel::platform
