// The verbose (keyword) element file: "Satellite: AO-13" starts a set and
// lines such as "Inclination: 57.4 deg" fill it; other lines are ignored.
#pragma once

#include <string_view>

#include "orbit/kep_set.h"
#include "orbit/text_lines.h"

namespace quorvel::orbit {

inline constexpr std::size_t kVerboseLineLength = 254;

// Fills table entries from index 0 and sets table.count; returns the count of
// "Satellite:" lines taken (at most 99). A field a set does not give keeps
// what the entry held before.
int readVerboseSets(KepTable& table, TextLines& lines, int displaySatelliteCaps);

}  // namespace quorvel::orbit
