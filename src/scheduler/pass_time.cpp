// Time and date texts of the schedule; see pass_time.h.
#include "scheduler/pass_time.h"

#include <array>
#include <cstdio>
#include <ctime>

#include "platform/civil_time.h"
#include "scheduler/text_fields.h"

namespace quorvel::scheduler {

namespace {

// ---------------------------------------------------------------------------
// INTERIM: minimal private forms of the console time texts (formatPassTime,
// parsePassTime, formatCountdown, parseHourMinute, tzOffset) until
// console/time_text.h is merged; then the functions below call those.
// ---------------------------------------------------------------------------

constexpr std::array<const char*, 12> kMonths = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                 "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

std::string twoDigitFields(const char* format, int a, int b, int c)
{
    // Enough for the longest case: three ints of 11 characters, two colons and the closing zero
    // make 36 bytes.
    char text[40];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

// The result counts from 0, as tm_mon does: MAR in any case gives 2, and an unknown text -1.
int monthIndex(std::string_view abbreviation)
{
    for (std::size_t m = 0; m < kMonths.size(); ++m)
        if (equalIgnoringCase(abbreviation, kMonths[m])) return static_cast<int>(m);
    return -1;
}

// Two-digit years: 00-30 are 2000-2030, the rest 1931-1999.
int fullYearOffset(int twoDigitYear) { return twoDigitYear <= 30 ? 100 + twoDigitYear : twoDigitYear; }

}  // namespace

std::string compactTimeText(std::int32_t time)
{
    std::tm t = platform::localBreakdown(time);
    return twoDigitFields("%02d%02d%02d", t.tm_hour, t.tm_min, t.tm_sec);
}

std::string colonTimeText(std::int32_t time)
{
    std::tm t = platform::localBreakdown(time);
    return twoDigitFields("%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
}

std::string dateText(std::int32_t time)
{
    std::tm t = platform::localBreakdown(time);
    char text[40];
    // tm_year counts from 1900, so 2024 is held as 124 and the remainder gives 24: 5 March 2024
    // becomes 05MAR24.
    std::snprintf(text, sizeof text, "%02d%s%02d", t.tm_mday, kMonths[static_cast<std::size_t>(t.tm_mon) % 12],
                  t.tm_year % 100);
    return text;
}

std::optional<std::int32_t> readPassTime(std::string_view date, std::string_view time, bool utc)
{
    // The month is the one field checked, and before the others are read. The texts 05MAR24 and
    // 093015 give day 5, month 2, year 124 and the time 9:30:15.
    int month = monthIndex(column(date, 2, 3));
    if (month < 0) return std::nullopt;
    std::tm t{};
    t.tm_sec = leadingNumber(column(time, 4, 2));
    t.tm_min = leadingNumber(column(time, 2, 2));
    t.tm_hour = leadingNumber(column(time, 0, 2));
    t.tm_mday = leadingNumber(column(date, 0, 2));
    t.tm_mon = month;
    t.tm_year = fullYearOffset(leadingNumber(column(date, 5, 2)));
    return utc ? platform::fromUtcBreakdown(t) : platform::fromLocalBreakdown(t);
}

std::int32_t sameTimeNextDay(std::int32_t time, bool utc)
{
    // A UTC day has a fixed length here, so plain addition keeps the time of day.
    if (utc) return time + 86400;
    std::tm t = platform::localBreakdown(time);
    // The day may run past the month's end, as in 32 January; fromLocalBreakdown is relied on to
    // carry it over.
    t.tm_mday += 1;
    return platform::fromLocalBreakdown(t);
}

std::string countdownText(std::int32_t from, std::int32_t to)
{
    // Taken in 64 bits, as two far-apart times can differ by more than 32 bits hold. Equal times
    // give 00 00:00:00, and 93784 seconds give 01 02:03:04.
    std::int64_t left = static_cast<std::int64_t>(to) - from;
    if (left < 0) return {};
    char text[48];
    std::snprintf(text, sizeof text, "%02lld %02lld:%02lld:%02lld", static_cast<long long>(left / 86400),
                  static_cast<long long>(left / 3600 % 24), static_cast<long long>(left / 60 % 60),
                  static_cast<long long>(left % 60));
    return text;
}

int minutesOfDayText(std::string_view text)
{
    // The text 1330 gives 13 * 60 + 30 = 810, on the same scale as localMinuteOfDay.
    return leadingNumber(column(text, 0, 2)) * 60 + leadingNumber(column(text, 2, 2));
}

int localMinuteOfDay(std::int32_t time)
{
    std::tm t = platform::localBreakdown(time);
    return t.tm_hour * 60 + t.tm_min;
}

// The sign is turned before the division, which drops the fraction towards zero: a zone offset of
// -19800 gives 5, and one of 18000 gives -5.
int utcOffsetHours(std::int32_t time) { return -platform::zoneOffsetAt(time) / 3600; }

}  // namespace quorvel::scheduler
