// Element files read from disk in either form, through the readers of
// orbit/two_line_file.h and orbit/verbose_file.h.
#pragma once

#include <string_view>

#include "orbit/kep_set.h"
#include "orbit/two_line_file.h"
#include "orbit/verbose_file.h"

namespace quorvel::orbit {

// As readTwoLineSets and readVerboseSets; a file that cannot be opened
// holds no sets (0, table.count 0).
int readTwoLineFile(KepTable& table, std::string_view fileName, int displaySatelliteCaps);
int readVerboseFile(KepTable& table, std::string_view fileName, int displaySatelliteCaps);

}  // namespace quorvel::orbit
