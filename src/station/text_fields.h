// Small readers for the fixed-column and token fields of the station's text
// files: a line read as the C library would see it, columns that may lie
// past the end of a short line, leading decimal numbers, case-blind
// comparison.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "text/case_blind.h"

namespace quorvel::scheduler {

// Longest line the schedule's text files are read in (the rest of a longer
// line is read as the next line).
inline constexpr std::size_t kTextLineLength = 99;

// Reads one line of at most kTextLineLength characters without its line
// end, cut at a zero byte. False at the end of the file.
bool readTextLine(std::FILE* file, std::string& line);

// Columns from..from+length-1 of a line; the part past its end is left off.
std::string_view column(std::string_view line, std::size_t from, std::size_t length);

// The decimal number at the start of a text as atoi reads it: leading
// blanks and tabs, an optional sign, digits; 0 when there are none. Digits
// past the ninth are ignored, so the value always fits.
std::int32_t leadingNumber(std::string_view text);

using text::equalIgnoringCase;

}  // namespace quorvel::scheduler
