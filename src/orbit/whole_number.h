// Conversions of the model's doubles to whole numbers. A garbage element set
// or station value can make any result NaN or infinite, and a plain cast of
// such a value (or of one beyond the integer's range) is undefined; every
// conversion of a computed value in the orbit code goes through here.
#pragma once

#include <limits>

namespace quorvel::orbit {

// Truncation towards zero; NaN gives 0, values beyond the range its ends.
template <typename Int>
Int truncatedTo(double value)
{
    if (!(value == value)) return 0;
    if (value <= static_cast<double>(std::numeric_limits<Int>::min())) return std::numeric_limits<Int>::min();
    if (value >= static_cast<double>(std::numeric_limits<Int>::max())) return std::numeric_limits<Int>::max();
    return static_cast<Int>(value);
}

// Degrees rounded half up to whole degrees the way the search always did:
// adding 0.5 and truncating (so -0.7 gives 0).
inline int roundedHalfUp(double degrees) { return truncatedTo<int>(degrees + 0.5); }

}  // namespace quorvel::orbit
