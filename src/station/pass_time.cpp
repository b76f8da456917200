// Time forms of the schedule; see pass_time.h.
#include "station/pass_time.h"

#include <ctime>

#include "console/time_text.h"
#include "platform/civil_time.h"

namespace quorvel::scheduler {

std::string compactTimeText(std::int32_t time) { return console::formatPassTime(time, {}).time; }

std::string colonTimeText(std::int32_t time) { return console::formatPassTime(time, {.colon = true}).time; }

std::string passDateText(std::int32_t time) { return console::formatPassTime(time, {.withDate = true}).date; }

// The day is stepped in the broken-down time instead of adding 86400 seconds, so a local day of 23
// or 25 hours keeps its clock reading. On 31 January tm_mday becomes 32, and toCalendarSeconds has
// to carry that into the next month.
std::int32_t sameTimeNextDay(std::int32_t time, bool utc)
{
    std::tm t = utc ? platform::utcBreakdown(time) : platform::localBreakdown(time);
    t.tm_mday += 1;
    return console::toCalendarSeconds(t, utc);
}

int localMinuteOfDay(std::int32_t time)
{
    std::tm t = console::localTimeOf(time);
    return t.tm_hour * 60 + t.tm_min;
}

// The minus sign is applied before the division: an offset of -19800 seconds gives 19800 / 3600 =
// 5, the half hour being dropped toward zero.
int utcOffsetHours(std::int32_t time) { return -console::tzOffsetAt(time) / 3600; }

}  // namespace quorvel::scheduler
