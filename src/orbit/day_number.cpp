// Day numbers; see day_number.h.
#include "orbit/day_number.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorvel::orbit {

namespace {

constexpr int kDaysBeforeMonth[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
constexpr std::int64_t kSecondsPerDay = 86400;
// The day number of 1970 January 1, day 0 of calendar seconds.
constexpr std::int64_t kCalendarDayZero = 25568;

std::int64_t floorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

std::int32_t dayNumber(int year, int month, int day)
{
    std::int64_t fullYear = year < 50 ? year + 2000 : year < 100 ? year + 1900 : year;
    std::int64_t days = floorDiv((fullYear - 1901) * 1461, 4);
    if (month >= 1 && month <= 12) days += kDaysBeforeMonth[month - 1];
    days += day + 365;
    if (year % 4 == 0 && month > 2) days += 1;
    return static_cast<std::int32_t>(days);
}

double utcDayNumber(const std::tm& local, std::int32_t offsetSecondsWest)
{
    double hours = local.tm_hour + local.tm_min / 60.0 + local.tm_sec / 3600.0;
    return dayNumber(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) + hours / 24.0 +
           offsetSecondsWest / 86400.0;
}

double epochDayNumber(double epoch)
{
    // Garbage epochs are kept inside the integer range instead of overflowing it.
    double years = std::trunc(epoch / 1000.0);
    int year = std::isfinite(years) && std::fabs(years) < 1e6 ? static_cast<int>(years) : 0;
    return dayNumber(year, 1, 0) + (epoch - 1000.0 * year);
}

double dayNumberWithOffset(std::int32_t calendarSeconds, std::int32_t offsetSecondsWest)
{
    // The local reading is the UTC breakdown of the instant moved by the
    // offset. Every local date of 32-bit time lies in 1901 to 2099, where
    // dayNumber counts whole days from 1970 January 1 exactly, so the date's
    // day number is that count plus a constant; the sum is utcDayNumber's.
    std::int64_t local = static_cast<std::int64_t>(calendarSeconds) - offsetSecondsWest;
    std::int64_t days = floorDiv(local, kSecondsPerDay);
    auto second = static_cast<int>(local - days * kSecondsPerDay);
    int wholeHours = second / 3600;
    double hours = wholeHours + (second / 60 % 60) / 60.0 + (second % 60) / 3600.0;
    return static_cast<double>(static_cast<std::int32_t>(days + kCalendarDayZero)) + hours / 24.0 +
           offsetSecondsWest / 86400.0;
}

double SearchDayNumbers::at(std::int32_t calendarSeconds)
{
    if (calendarSeconds < from_ || calendarSeconds > until_) findStretch(calendarSeconds);
    return dayNumberWithOffset(calendarSeconds, offsetWest_);
}

void SearchDayNumbers::findStretch(std::int32_t calendarSeconds)
{
    offsetWest_ = zone_.offsetWestAt(calendarSeconds);
    from_ = stretchEdge(calendarSeconds, -1);
    until_ = stretchEdge(calendarSeconds, 1);
}

// The last instant from inside, in direction (+1 or -1), that still has the
// offset found at inside: probes every kZoneProbeSeconds (forward up to
// kZoneLookAhead, back one probe), then halves the gap where it changed.
std::int64_t SearchDayNumbers::stretchEdge(std::int64_t inside, std::int64_t direction) const
{
    constexpr std::int64_t kFirst = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t kLast = std::numeric_limits<std::int32_t>::max();
    std::int64_t reach = direction > 0 ? kZoneLookAhead : kZoneProbeSeconds;
    std::int64_t same = inside;
    for (std::int64_t gone = 0; gone < reach;) {
        gone = std::min(gone + kZoneProbeSeconds, reach);
        std::int64_t probe = std::clamp(inside + direction * gone, kFirst, kLast);
        if (zone_.offsetWestAt(static_cast<std::int32_t>(probe)) != offsetWest_) {
            std::int64_t changed = probe;
            while (std::abs(changed - same) > 1) {
                std::int64_t middle = same + (changed - same) / 2;
                if (zone_.offsetWestAt(static_cast<std::int32_t>(middle)) == offsetWest_)
                    same = middle;
                else
                    changed = middle;
            }
            return same;
        }
        same = probe;
        if (probe == kFirst || probe == kLast) break;
    }
    return same;
}

}  // namespace quorvel::orbit
