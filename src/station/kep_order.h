// keporder.txt: the station's preferred order of the satellites in the
// satellite window, with an optional display mode per satellite. A line
// names a set when it begins with the set's name (case-blind); a quoted name
// may hold blanks: "RS 10" 2.
#pragma once

#include <string_view>

#include "orbit/kep_set.h"

namespace quorvel::orbit {

inline constexpr std::string_view kKepOrderFile = "keporder.txt";
inline constexpr std::size_t kKepOrderLineLength = 79;

struct KepOrderLine {
    std::string name;  // the name text the line offers; empty for a comment
    int number = 0;    // the display mode given, 0 for none
    bool comment = false;
};

KepOrderLine parseKepOrderLine(std::string_view line);

// Moves the named sets to the front in the file's order by exchanges and sets
// their display modes; a missing file changes nothing.
void applyKepOrder(KepTable& table, std::string_view fileName = kKepOrderFile);

// Writes one line per loaded set in table order, quoting names with a blank.
// False when the file cannot be written whole (the previous one then stays).
bool writeKepOrder(const KepTable& table, std::string_view fileName = kKepOrderFile);

}  // namespace quorvel::orbit
