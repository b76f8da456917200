// The orbit model's time scale, the day number: days of Universal Time since
// 1900 January 0.0 (1900 January 1 at 0h is 1.0; adding 15019.0 gives the
// Modified Julian Date). Valid for 1901 to 2099.
#pragma once

#include <cstdint>
#include <ctime>

namespace quorvel::orbit {

// The day number of a date at 0h. Years below 50 are 20yy, below 100 19yy.
std::int32_t dayNumber(int year, int month, int day);
// An instant given as its local date and time of day (whole seconds) plus
// the offset from UTC in force then, in seconds west of UTC.
double utcDayNumber(const std::tm& local, std::int32_t offsetSecondsWest);
// The day number of an epoch written YYDDD.DDDDDDDD (day 1.0 is January 1 at 0h).
double epochDayNumber(double epoch);
// The true UTC day number of a calendar-seconds instant, through the
// station's local time and the offset in force at that very instant.
double dayNumberAt(std::int32_t calendarSeconds);

}  // namespace quorvel::orbit
