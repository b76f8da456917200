// The host's clocks and sleep; see host_time.h.
#include "platform/host_time.h"

#include <poll.h>

#include <cerrno>
#include <ctime>

namespace quorvel::platform {

namespace {

// Whole microseconds since the clock's own starting point; the remaining nanoseconds are dropped.
std::int64_t microsecondsOf(clockid_t clock)
{
    timespec ts{};
    ::clock_gettime(clock, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

void sleepFor(std::int64_t us)
{
    if (us <= 0) return;
    timespec ts{static_cast<time_t>(us / 1000000), static_cast<long>(us % 1000000) * 1000};
    // nanosleep writes the unslept time back into ts, so a signal resumes the rest instead of
    // starting the whole wait again. Other errors end the loop.
    while (::nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

class RealHostTime : public HostTime {
public:
    std::int64_t calendarMicroseconds() override { return microsecondsOf(CLOCK_REALTIME); }
    std::int64_t monotonicMicroseconds() override { return microsecondsOf(CLOCK_MONOTONIC); }
    void sleepMicroseconds(std::int64_t us) override { sleepFor(us); }
};

}  // namespace

std::int64_t monotonicMilliseconds() { return microsecondsOf(CLOCK_MONOTONIC) / 1000; }

std::int64_t monotonicMicroseconds() { return microsecondsOf(CLOCK_MONOTONIC); }

std::int64_t hostMilliseconds() { return microsecondsOf(CLOCK_REALTIME) / 1000; }

// Widened before multiplying, since from 2147484 ms on the product would overflow a 32-bit int.
void sleepMilliseconds(int ms) { sleepFor(static_cast<std::int64_t>(ms) * 1000); }

int pollMicroseconds(pollfd* fds, unsigned count, std::int64_t us)
{
    timespec ts{static_cast<time_t>(us / 1000000), static_cast<long>(us % 1000000) * 1000};
    // A negative us waits without a time limit and zero returns at once; 1500000 becomes 1 s and
    // 500000000 ns. Unlike sleepFor, a signal ends the wait with -1 and EINTR.
    return ::ppoll(fds, count, us < 0 ? nullptr : &ts, nullptr);
}

HostTime& realHostTime()
{
    // Built on the first call and shared by later ones, so the reference stays valid until the
    // program exits.
    static RealHostTime host;
    return host;
}

}  // namespace quorvel::platform
