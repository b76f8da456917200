// pass.txt (pass%c.txt with the suffix letter): the schedule between runs.
// A header line with the program version and the UTC offset, a column
// heading, and one fixed-column line per pass in local time. Saving goes
// through pass.tmp and keeps the previous file as pass.bak; pass.txt is
// always either the previous file or the new one, whole.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/toolkit.h"
#include "host/host.h"
#include "platform/civil_time.h"
#include "station/fatal.h"
#include "station/pass_list.h"

namespace quorvel::scheduler {

inline constexpr double kProgramVersion = 1.97;

// "pass" or "pass" + suffix letter (0: none).
std::string passFileRoot(char suffix);

// Loads the passes whose LOS and abort time are not yet past, at most
// maxCount, into list (current pass and window top back to 0; hasHeader
// from the file). Returns the number loaded; 0 also when there is no file.
int loadPassFile(platform::Host& host, const console::ConsoleStyle& style, PassList& list, std::int32_t now,
                 int maxCount, char suffix);

// Writes every pass whose LOS is not past, except the one at skipOnSave,
// and replaces pass.txt with it; skipOnSave becomes -1. A Fatal (after the
// error box) when it cannot, in which case pass.txt is untouched (the
// system's reason is the message's last line).
MaybeFatal savePassFile(platform::Host& host, const console::ConsoleStyle& style, PassList& list, std::int32_t now,
                        char suffix);

// The column heading, the file's second line.
inline constexpr const char* kPassFileHeading =
    " Satellite  DATE    AOS    MAX    LOS    EPOCH MAX/EL_AZ  ORBIT   ABORT  \n";

// One line of the file as written, line feed included.
std::string formatPassLine(const PassRecord& pass);

// What the lines read so far tell about a local time in the hour repeated
// when daylight saving ends: the file is in AOS order, so such a time is the
// earlier reading unless that falls before the AOS of the pass line above
// (or, for the line's other times, before its own AOS). The first pass line
// has its LOS in the offset the header names, and its AOS before that LOS.
struct PassLineOrder {
    std::optional<std::int32_t> previousAos;  // none for the first pass line
    std::optional<int> savedOffsetHours;      // the header's UTC offset, the zone's at the save
};
// A pass line read back (line without its line end); nothing when it is no
// pass line or holds a date or time the calendar does not have. Times are
// local with the header, else Universal Time.
std::optional<PassRecord> parsePassLine(std::string_view line, bool hasHeader, const PassLineOrder& order = {});
// The same, its local times read from the zone's offsets kept in zone: the
// whole file is read with one.
std::optional<PassRecord> parsePassLine(std::string_view line, bool hasHeader, const PassLineOrder& order,
                                        platform::ZoneTransitions& zone);

}  // namespace quorvel::scheduler
