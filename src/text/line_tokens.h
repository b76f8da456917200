// The token walk shared by the station's one-satellite-per-line text files
// (quorvel.pri, morvane.dir): a line begins with a satellite name, plain or
// in double quotes (blanks allowed), and its fields follow as tokens
// separated by blanks, tabs and commas.
#pragma once

#include <optional>
#include <string_view>

namespace quorvel::scheduler {

inline constexpr std::string_view kFieldSeparators = " \t,";
// The first token after a quoted name also ends at a double quote.
inline constexpr std::string_view kAfterQuoteSeparators = " \t,\"";

// strtok's walk over a line: skip separators, take the token, and step over
// the one separator that ended it.
struct Tokens {
    std::string_view line;
    std::size_t pos = 0;

    std::string_view next(std::string_view separators);
    std::string_view rest() const { return line.substr(pos); }
};

struct LeadingName {
    std::string_view name;
    std::string_view nextSeparators;  // separators of the token that follows the name
};

// The satellite name at the start of a line, with tokens placed after it.
// Nothing for an empty name and for a quoted name without its closing quote.
std::optional<LeadingName> readLeadingName(Tokens& tokens);

}  // namespace quorvel::scheduler
