// Case folding and case-blind comparison of single-byte text, as the C
// library's toupper and tolower do it in the "C" locale (ASCII letters only).
#pragma once

#include <string>
#include <string_view>

namespace quorvel::text {

char upperChar(char c);
char lowerChar(char c);
std::string upperCase(std::string_view text);
std::string lowerCase(std::string_view text);

bool equalIgnoringCase(std::string_view a, std::string_view b);
// True when text starts with prefix, case ignored.
bool startsWithIgnoringCase(std::string_view text, std::string_view prefix);
bool endsWithIgnoringCase(std::string_view text, std::string_view suffix);

}  // namespace quorvel::text
