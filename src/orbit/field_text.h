// Numbers and columns in element-file lines. Fields are read the way the
// files were always read: leading blanks skipped, then as far as the text can
// continue a decimal number; no digits give 0. Hexadecimal, "inf" and "nan"
// are not numbers here, so garbage never turns into them.
#pragma once

#include <cstdint>
#include <string_view>

namespace quorvel::orbit {

// Columns first to last (counted from 1, inclusive), clipped to the line.
std::string_view columnText(std::string_view line, std::size_t first, std::size_t last);
double decimalValue(std::string_view text);
// Saturates at the 32-bit limits.
std::int32_t integerValue(std::string_view text);
// The first blank-delimited word of text (empty when there is none).
std::string_view firstWord(std::string_view text);

}  // namespace quorvel::orbit
