// The time and date texts of the schedule's files, window and log, in one
// place: HHMMSS and HH:MM:SS, DDMONYY, the countdown, HHMM run times, and
// reading a DDMONYY + HHMMSS pair back into calendar seconds. Local time
// unless said otherwise.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel::scheduler {

std::string compactTimeText(std::int32_t time);  // "HHMMSS"
std::string colonTimeText(std::int32_t time);    // "HH:MM:SS"
std::string dateText(std::int32_t time);         // "DDMONYY", month in capitals

// A DDMONYY date and HHMMSS time as written in the pass file; utc: the texts
// are Universal Time. Nothing when the month is not one of JAN..DEC (any case).
std::optional<std::int32_t> readPassTime(std::string_view date, std::string_view time, bool utc);

// The same time of day one calendar day later, in local time (daylight
// saving changes kept out of the clock reading) or in Universal Time.
std::int32_t sameTimeNextDay(std::int32_t time, bool utc);

// "DD HH:MM:SS" from one instant to a later one; empty when to is earlier.
std::string countdownText(std::int32_t from, std::int32_t to);

// Minutes after midnight of an HHMM text (hours from its first two
// characters, minutes from the next two).
int minutesOfDayText(std::string_view text);
// Minutes after local midnight of an instant.
int localMinuteOfDay(std::int32_t time);

// Local time minus UTC in whole hours at that instant, truncated.
int utcOffsetHours(std::int32_t time);

}  // namespace quorvel::scheduler
