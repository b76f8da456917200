// The host's clocks and sleep; see host_time.h.
#include "platform/host_time.h"

#include <cerrno>
#include <ctime>

namespace quorvel::platform {

namespace {

std::int64_t millisecondsOf(clockid_t clock)
{
    timespec ts{};
    ::clock_gettime(clock, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

}  // namespace

std::int64_t monotonicMilliseconds() { return millisecondsOf(CLOCK_MONOTONIC); }

std::int64_t hostMilliseconds() { return millisecondsOf(CLOCK_REALTIME); }

void sleepMilliseconds(int ms)
{
    if (ms <= 0) return;
    timespec ts{ms / 1000, static_cast<long>(ms % 1000) * 1000000};
    while (::nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

}  // namespace quorvel::platform
