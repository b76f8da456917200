// Day numbers; see day_number.h.
#include "orbit/day_number.h"

#include <cmath>

#include "platform/civil_time.h"

namespace quorvel::orbit {

namespace {

constexpr int kDaysBeforeMonth[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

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

double dayNumberAt(std::int32_t calendarSeconds)
{
    return utcDayNumber(platform::localBreakdown(calendarSeconds), platform::zoneOffsetAt(calendarSeconds));
}

}  // namespace quorvel::orbit
