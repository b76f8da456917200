// Time and date texts; see time_text.h.
#include "console/time_text.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "platform/civil_time.h"
#include "text/case_blind.h"

namespace quorvel::console {

namespace {

constexpr std::int32_t kSecondsPerDay = 86400;
constexpr int kTwoDigitYearPivot = 30;  // 00-30 are years of the 2000s

// The C library's atoi over a fixed field of the text (missing characters read as nothing).
int fieldValue(std::string_view text, std::size_t pos, std::size_t length)
{
    // substr throws when it starts beyond the end, so a field that is missing altogether is
    // answered here with 0.
    if (pos >= text.size()) return 0;
    return std::atoi(std::string(text.substr(pos, length)).c_str());
}

// Two decimal digits at pos, as every date and time field is written.
std::optional<int> twoDigits(std::string_view text, std::size_t pos)
{
    if (pos + 2 > text.size()) return std::nullopt;
    // Tested by hand because atoi would also take signs and blanks: " 5" and "+5" are refused
    // here.
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (!digit(text[pos]) || !digit(text[pos + 1])) return std::nullopt;
    return (text[pos] - '0') * 10 + (text[pos + 1] - '0');
}

// True for a day the month has (no day 0, 31 April or 29 February of a
// common year), by the Gregorian calendar's rules.
bool calendarHasDay(const std::tm& date)
{
    static constexpr std::array<int, 12> kDaysInMonth = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is checked before it is used as an index into the table.
    if (date.tm_mon < 0 || date.tm_mon > 11 || date.tm_mday < 1) return false;
    int year = 1900 + date.tm_year;
    bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    int days = kDaysInMonth[static_cast<std::size_t>(date.tm_mon)] + (date.tm_mon == 1 && leap ? 1 : 0);
    return date.tm_mday <= days;
}

// tm_year counts from 1900, so 2026 arrives as 126 and leaves as 26, while 1999 stays 99. The
// result is for printing: toCalendarSeconds needs the full count and would take 26 as 1926.
std::tm twoDigitYear(std::tm time)
{
    if (time.tm_year >= 100) time.tm_year -= 100;
    return time;
}

std::optional<int> monthIndex(std::string_view abbreviation)
{
    static constexpr auto kNames = [] {
        std::array<std::string_view, kMonthAbbreviations.size()> names{};
        for (std::size_t m = 0; m < names.size(); ++m) names[m] = kMonthAbbreviations[m];
        return names;
    }();
    for (std::size_t m = 0; m < kNames.size(); ++m)
        if (text::equalIgnoringCase(abbreviation, kNames[m])) return static_cast<int>(m);
    return std::nullopt;
}

}  // namespace

std::int32_t tzOffsetAt(std::int32_t calendarSeconds) { return platform::zoneOffsetAt(calendarSeconds); }

double utcOffsetDays(std::int32_t calendarSeconds) { return tzOffsetAt(calendarSeconds) / double(kSecondsPerDay); }

ZoneOffset computeTzOffset(std::int32_t now)
{
    // The zone must be reloaded before the two offsets are read, or they would come from the
    // earlier setting.
    platform::reloadTimeZone();
    return ZoneOffset{tzOffsetAt(now), utcOffsetDays(now)};
}

std::tm localTimeOf(std::int32_t calendarSeconds) { return twoDigitYear(platform::localBreakdown(calendarSeconds)); }

std::tm utcTimeOf(std::int32_t calendarSeconds) { return twoDigitYear(platform::utcBreakdown(calendarSeconds)); }

std::int32_t toCalendarSeconds(const std::tm& time, bool isUtc)
{
    return isUtc ? platform::fromUtcBreakdown(time) : platform::fromLocalBreakdown(time);
}

// Numbers are printed blank-padded to two places and zeroFill then turns the padding into zeros. 5
// March 2026 is first " 5MAR26", then "05MAR26".
PassTimeText formatPassTime(std::int32_t calendarSeconds, PassTimeForm form)
{
    std::tm t = form.utc ? utcTimeOf(calendarSeconds) : localTimeOf(calendarSeconds);
    char text[64];
    PassTimeText out;
    if (form.combined) {
        std::snprintf(text, sizeof text, "%2d/%2d/%2d %2d:%2d:%2d\r", t.tm_year, t.tm_mon + 1, t.tm_mday, t.tm_hour,
                      t.tm_min, t.tm_sec);
        out.time = text;
        zeroFill(out.time);
        // zeroFill has also turned the blank between date and time into a zero; index 8, just
        // after YY/MM/DD, is set back.
        if (out.time.size() > 8) out.time[8] = ' ';
        return out;
    }
    std::snprintf(text, sizeof text, form.colon ? "%2d:%2d:%2d" : "%2d%2d%2d", t.tm_hour, t.tm_min, t.tm_sec);
    out.time = text;
    zeroFill(out.time);
    if (form.withDate) {
        std::snprintf(text, sizeof text, "%2d%s%2d", t.tm_mday,
                      kMonthAbbreviations[static_cast<std::size_t>(t.tm_mon % 12)], t.tm_year);
        out.date = text;
        zeroFill(out.date);
    }
    return out;
}

namespace {

// The fields of DDMONYY HHMMSS as a calendar date and time; nothing as
// parsePassTime says.
std::optional<std::tm> passTimeFields(std::string_view date, std::string_view time)
{
    // The start is held within the text, since substr would throw on a date shorter than two
    // characters. Such a date gives an empty month and is refused below.
    std::optional<int> month = monthIndex(date.substr(std::min<std::size_t>(2, date.size()), 3));
    std::optional<int> day = twoDigits(date, 0), year = twoDigits(date, 5);
    // The fields stand at fixed places without colons, so "12:30:00" fails at the minutes.
    // Characters after the sixth are not looked at.
    std::optional<int> hour = twoDigits(time, 0), minute = twoDigits(time, 2), second = twoDigits(time, 4);
    if (!month || !day || !year || !hour || !minute || !second) return std::nullopt;
    if (*hour > 23 || *minute > 59 || *second > 59) return std::nullopt;
    std::tm t{};
    t.tm_sec = *second;
    t.tm_min = *minute;
    t.tm_hour = *hour;
    // Year 30 becomes 130, which is 2030, and 31 stays 31, which is 1931. This comes before
    // calendarHasDay, which needs the full year to judge 29 February.
    t.tm_year = *year <= kTwoDigitYearPivot ? *year + 100 : *year;
    t.tm_mon = *month;
    t.tm_mday = *day;
    if (!calendarHasDay(t)) return std::nullopt;
    return t;
}

// UTC has no repeated hour, so both readings are the same instant.
platform::LocalReadings utcReadings(const std::tm& t)
{
    std::int32_t instant = toCalendarSeconds(t, true);
    return {instant, instant};
}

}  // namespace

std::optional<platform::LocalReadings> parsePassTimeReadings(std::string_view date, std::string_view time, bool isUtc)
{
    std::optional<std::tm> t = passTimeFields(date, time);
    if (!t) return std::nullopt;
    return isUtc ? utcReadings(*t) : platform::localReadings(*t);
}

std::optional<platform::LocalReadings> parsePassTimeReadings(std::string_view date, std::string_view time, bool isUtc,
                                                             platform::ZoneTransitions& zone)
{
    std::optional<std::tm> t = passTimeFields(date, time);
    if (!t) return std::nullopt;
    return isUtc ? utcReadings(*t) : zone.readings(*t);
}

std::optional<std::int32_t> parsePassTime(std::string_view date, std::string_view time, bool isUtc)
{
    std::optional<platform::LocalReadings> readings = parsePassTimeReadings(date, time, isUtc);
    if (!readings) return std::nullopt;
    return readings->earlier;
}

std::string formatCountdown(std::int32_t from, std::int32_t to)
{
    long difference = static_cast<long>(to) - from;
    if (difference < 0) return {};
    char text[64];
    // A difference of 93784 seconds is 1 day, 2 hours, 3 minutes and 4 seconds, printed as " 1  2:
    // 3: 4" and filled to "01 02:03:04".
    std::snprintf(text, sizeof text, "%2ld %2ld:%2ld:%2ld", difference / kSecondsPerDay,
                  difference % kSecondsPerDay / 3600, difference % 3600 / 60, difference % 60);
    std::string out = text;
    // The blank at index 2 parts a two-place day count from the hours, so the fill starts after it
    // and index 0 is handled by itself.
    for (std::size_t i = 3; i < out.size(); ++i)
        if (out[i] == ' ') out[i] = '0';
    if (out[0] == ' ') out[0] = '0';
    return out;
}

// "0930" gives 9 * 60 + 30 = 570. Ranges are not checked, and a missing or unreadable field counts
// as 0, so "7" gives 420.
int parseHourMinute(std::string_view text)
{
    text = text.substr(0, 5);
    return fieldValue(text, 0, 2) * 60 + fieldValue(text, 2, 2);
}

// Separating blanks are filled as well as padding, so a caller that needs one puts it back
// afterwards.
void zeroFill(std::string& text)
{
    for (char& c : text)
        if (c == ' ') c = '0';
}

std::string dateText(std::int32_t calendarSeconds)
{
    std::string text = platform::standardDateText(calendarSeconds);
    // The line feed is taken off only when it is there, so an empty text passes through unchanged.
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

}  // namespace quorvel::console
