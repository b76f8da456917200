// pass.log (pass%c.log with the suffix letter): one text line appended for
// every pass handed over, with its run count, name, times and elevation.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/toolkit.h"
#include "host/host.h"
#include "station/pass_list.h"

namespace quorvel::scheduler {

std::string passLogFileName(char suffix);

// What went wrong at the hand-over, said at the end of the pass's line.
inline constexpr const char* kOrbitNotLoadedNote = "OrbitDRV not loaded";

// The line for a pass handed over at now, line feed included; a note, when
// given, ends it.
std::string formatPassLogLine(int runCount, const PassRecord& pass, std::int32_t now, std::string_view note = {});

// Appends the line. Returns 0, or -1 after the error box when the file
// cannot be opened (the pass is handed over all the same).
int appendPassLog(platform::Host& host, const console::ConsoleStyle& style, int runCount, const PassRecord& pass,
                  std::int32_t now, char suffix, std::string_view note = {});

}  // namespace quorvel::scheduler
