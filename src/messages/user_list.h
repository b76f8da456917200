// userlist.txt: one correspondent a line, the callsign from column 1 and the
// first name in columns 9 to 15; the greeting line of a message names the
// correspondent found there.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace quorvel::messages {

inline constexpr const char* kUserListFile = "userlist.txt";

// The first name of the first line that begins with the destination's first
// 9 characters (case-blind); empty when the file, the line or the name is missing.
std::string correspondentName(std::string_view destination);

// "greeting name," or the greeting alone, then an empty line.
std::string greetingLine(std::string_view greeting, std::string_view name);

}  // namespace quorvel::messages
