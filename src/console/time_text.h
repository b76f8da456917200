// Times as the station's files and screens write them: the zone offset from
// UTC, broken-down times with two-digit years, the pass-file time and date
// texts (HHMMSS, HH:MM:SS, DDMONYY, YY/MM/DD HH:MM:SS), the countdown text and
// the standard 24-character date text. Times are calendar seconds (signed
// 32-bit seconds since 1970-01-01 00:00 UTC).
//
// The zone offset is always the one in force at the instant being converted,
// so a program that runs across a daylight-saving change stays right.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "platform/civil_time.h"

namespace quorvel::console {

inline constexpr std::array<const char*, 12> kMonthAbbreviations = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                                    "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// Seconds west of UTC in force at that instant, daylight saving included:
// local time = UTC - offset. The status line shows -tzOffsetAt(now) / 3600.
std::int32_t tzOffsetAt(std::int32_t calendarSeconds);
// The same offset in days, for the orbit model's day number of that instant.
double utcOffsetDays(std::int32_t calendarSeconds);

struct ZoneOffset {
    std::int32_t tzOffset = 0;   // seconds west of UTC
    double utcOffsetDays = 0.0;  // tzOffset / 86400
};
// Start-up: takes up the zone setting (TZ) afresh and gives the offset in
// force at now.
ZoneOffset computeTzOffset(std::int32_t now);

// Broken-down local (or UTC) time whose tm_year is reduced by 100 when it is
// 100 or more, so that every year prints with two digits.
std::tm localTimeOf(std::int32_t calendarSeconds);
std::tm utcTimeOf(std::int32_t calendarSeconds);
// A full broken-down time (tm_year counts from 1900) as calendar seconds,
// read as local time, or as UTC when isUtc is set.
std::int32_t toCalendarSeconds(const std::tm& time, bool isUtc);

struct PassTimeForm {
    bool colon = false;     // HH:MM:SS instead of HHMMSS
    bool utc = false;       // show UTC instead of local time
    bool withDate = false;  // also fill the DDMONYY date text
    bool combined = false;  // "YY/MM/DD HH:MM:SS\r" as the time text, no date text
};
struct PassTimeText {
    std::string time;
    std::string date;  // empty unless asked for
};
PassTimeText formatPassTime(std::int32_t calendarSeconds, PassTimeForm form);

// DDMONYY and HHMMSS (the month case-blind; years 00-30 are 2000-2030, the
// rest 1931-1999) as calendar seconds. Nothing unless every field is two
// digits, the month is known, the day is one of that month's and the time
// is 00:00:00 to 23:59:59. A local time in the hour repeated when daylight
// saving ends gives its earlier reading.
std::optional<std::int32_t> parsePassTime(std::string_view date, std::string_view time, bool isUtc);
// The same with both readings of a local time (equal for UTC and for every
// time outside the repeated hour).
std::optional<platform::LocalReadings> parsePassTimeReadings(std::string_view date, std::string_view time, bool isUtc);
// The same, local times read from the zone's offsets kept in zone (a file's
// worth of times, one zone).
std::optional<platform::LocalReadings> parsePassTimeReadings(std::string_view date, std::string_view time, bool isUtc,
                                                             platform::ZoneTransitions& zone);

// "DD HH:MM:SS" from one instant to a later one; empty when to is before from.
std::string formatCountdown(std::int32_t from, std::int32_t to);

// Minutes after midnight of an HHMM text.
int parseHourMinute(std::string_view text);

// Every blank of the text becomes "0".
void zeroFill(std::string& text);

// The standard 24-character date text ("Wed Dec 16 05:28:20 2026") without
// its line feed.
std::string dateText(std::int32_t calendarSeconds);

}  // namespace quorvel::console
