// The NASA two-line element file: a name line, line 1 and line 2 per set,
// found by sliding a window of three lines over the file, each data line
// guarded by its modulo-10 checksum.
#pragma once

#include <string_view>

#include "orbit/kep_set.h"
#include "orbit/text_lines.h"

namespace quorvel::orbit {

inline constexpr std::size_t kTwoLineLength = 80;  // longest line read; the rest is the next line
// A name line holds at most this many characters besides its trailing blanks
// (the padded name field of today's files); a data line is always longer.
inline constexpr std::size_t kMaxNameLineLength = 24;

// Column 69 is the last digit of the sum of the digits of columns 1-68, each
// "-" counting 1.
bool twoLineChecksumOk(std::string_view line);
bool isNameLine(std::string_view line);

// Fills table entries from index 0 and sets table.count; returns the count
// (0 when the text holds no valid set, at most 99).
int readTwoLineSets(KepTable& table, TextLines& lines, int displaySatelliteCaps);

}  // namespace quorvel::orbit
