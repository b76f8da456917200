// Pass names; see pass_list.h.
#include "station/pass_list.h"

#include <algorithm>

namespace quorvel::scheduler {

// Makes short, blank-free pass names by keeping the end of the satellite name: with length 6,
// "OSCAR 10" gives "CAR~10".
std::string shortPassName(std::string_view satelliteName, std::size_t length)
{
    if (satelliteName.size() > length) satelliteName.remove_prefix(satelliteName.size() - length);
    std::string name(satelliteName);
    std::replace(name.begin(), name.end(), ' ', '~');
    return name;
}

// A name without a blank is returned whole.
std::string_view passNameToken(std::string_view name) { return name.substr(0, name.find(' ')); }

}  // namespace quorvel::scheduler
