// Element-set names and look-up; see kep_set.h.
#include "orbit/kep_set.h"

#include <algorithm>
#include <cctype>

namespace quorvel::orbit {

// Recases set names in place and finds a set by the start of its name.
void applyNameCase(std::string& name, int displaySatelliteCaps)
{
    for (char& c : name) {
        // The character functions are undefined for negative values other than EOF, hence the
        // unsigned step.
        auto u = static_cast<unsigned char>(c);
        c = static_cast<char>(displaySatelliteCaps ? std::toupper(u) : std::tolower(u));
    }
}

void recaseKepNames(KepTable& table, int displaySatelliteCaps)
{
    for (int i = 0; i < table.count; ++i)
        applyNameCase(table.sets[static_cast<std::size_t>(i)].name, displaySatelliteCaps);
}

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix)
{
    // The size test comes first because equal reads prefix.size() characters of text. An empty
    // prefix matches any text.
    return text.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

int findKepSet(const KepTable& table, std::string_view text)
{
    // The earlier entry wins even over a later exact match: "ao-1" finds "ao-10" if that stands
    // first.
    for (int i = 0; i < table.count; ++i)
        if (startsWithIgnoringCase(table.sets[static_cast<std::size_t>(i)].name, text)) return i;
    return -1;
}

}  // namespace quorvel::orbit
