// Local time conversions through the C library; see civil_time.h.
#include "platform/civil_time.h"

#include <algorithm>
#include <cstdio>

namespace quorvel::platform {

std::tm localBreakdown(std::int32_t calendarSeconds)
{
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
    local.tm_isdst = -1;
    return static_cast<std::int32_t>(std::mktime(&local));
}

namespace {

bool sameWallClock(const std::tm& a, const std::tm& b)
{
    return a.tm_year == b.tm_year && a.tm_mon == b.tm_mon && a.tm_mday == b.tm_mday && a.tm_hour == b.tm_hour &&
           a.tm_min == b.tm_min && a.tm_sec == b.tm_sec;
}

}  // namespace

LocalReadings localReadings(const std::tm& local)
{
    std::int32_t chosen = fromLocalBreakdown(local);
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

std::int32_t fromUtcBreakdown(std::tm utc) { return static_cast<std::int32_t>(::timegm(&utc)); }

std::int32_t zoneOffsetAt(std::int32_t calendarSeconds)
{
    return static_cast<std::int32_t>(-localBreakdown(calendarSeconds).tm_gmtoff);
}

std::string standardDateText(std::int32_t calendarSeconds)
{
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm t = localBreakdown(calendarSeconds);
    char text[64];
    std::snprintf(text, sizeof text, "%.3s %.3s%3d %.2d:%.2d:%.2d %d\n", days[t.tm_wday % 7], months[t.tm_mon % 12],
                  t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, 1900 + t.tm_year);
    return text;
}

void reloadTimeZone() { ::tzset(); }

}  // namespace quorvel::platform
