// See monotonic_clock.h.
#include "platform/monotonic_clock.h"

#include <ctime>

namespace quorvel::platform {

// Folds the monotonic clock's seconds and nanoseconds into whole milliseconds, rounding down: 2 s
// and 1,999,999 ns give 2001.
std::int64_t monotonicMilliseconds()
{
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

}  // namespace quorvel::platform
