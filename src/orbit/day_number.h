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

// The station's time zone: the offset from UTC in force at an instant, in
// seconds west of UTC (daylight saving included). The caller supplies it
// (the C library's TZ rules in the program, fixed rules in checks).
class TimeZoneRule {
public:
    virtual ~TimeZoneRule() = default;
    virtual std::int32_t offsetWestAt(std::int32_t calendarSeconds) const = 0;
};

// The day number of an instant the way the station has always worked it
// out, through its local date and time and the offset in force then:
// utcDayNumber of the local reading, bit for bit, without the C library.
double dayNumberWithOffset(std::int32_t calendarSeconds, std::int32_t offsetSecondsWest);

// Day numbers of the instants of one search. The zone is asked once for a
// stretch of constant offset around the first instant (its daylight-saving
// changes found in advance by probing and halving) and again only when an
// instant falls outside that stretch. Two changes less than kZoneProbeSeconds
// apart would be taken as none; no zone has them.
class SearchDayNumbers {
public:
    explicit SearchDayNumbers(const TimeZoneRule& zone) : zone_(zone) {}
    double at(std::int32_t calendarSeconds);

    static constexpr std::int64_t kZoneProbeSeconds = 6 * 3600;
    static constexpr std::int64_t kZoneLookAhead = 2 * 86400;  // seconds after the instant probed

private:
    void findStretch(std::int32_t calendarSeconds);
    std::int64_t stretchEdge(std::int64_t inside, std::int64_t direction) const;

    const TimeZoneRule& zone_;
    std::int64_t from_ = 1;  // the stretch [from_, until_] (calendar seconds); empty at first
    std::int64_t until_ = 0;
    std::int32_t offsetWest_ = 0;
};

}  // namespace quorvel::orbit
