// Code page 437, the character set of the PC text screen, as Unicode: the
// glyphs of the control codes (smileys, arrows 24-27), the accented letters,
// the single and double box lines, the Greek and mathematical signs (248 is
// the degree sign) and 127, the house.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvel::platform {

// The Unicode character shown for a screen code; 0 shows as a blank.
char32_t cp437ToUnicode(std::uint8_t code);

// The UTF-8 form of one code point.
void appendUtf8(std::string& out, char32_t codePoint);

// Text in screen codes as UTF-8 for a host terminal or file. CR, LF, tab and
// BEL keep their meaning; every other code becomes its glyph.
std::string cp437ToUtf8(std::string_view text);

}  // namespace quorvel::platform
