// The host's own clocks and sleep, for the platform layer's use only: the
// program's clock (system_clock.h) and the terminal's waits build on them.
#pragma once

#include <cstdint>

struct pollfd;

namespace quorvel::platform {

// ms on a clock that setting the calendar clock never moves: for intervals.
std::int64_t monotonicMilliseconds();
std::int64_t monotonicMicroseconds();
// ms since 1970-01-01 00:00 UTC by the host's calendar clock, without any
// QUORVEL_START offset.
std::int64_t hostMilliseconds();
// Sleeps ms (nothing for 0 or less), going on after a signal interrupts it.
void sleepMilliseconds(int ms);

// poll(2) with a time-out in microseconds (negative: no time-out): what
// poll answers (0 when the time passed, -1 on a signal as well).
int pollMicroseconds(pollfd* fds, unsigned count, std::int64_t us);

// The host's clocks as the program clock reads them, in microseconds so
// that a clock running thousands of times faster than the host's still
// sleeps to the program's millisecond. Tests put a fake in its place.
class HostTime {
public:
    virtual ~HostTime() = default;
    virtual std::int64_t calendarMicroseconds() = 0;   // since 1970-01-01 00:00 UTC
    virtual std::int64_t monotonicMicroseconds() = 0;  // never moved by setting the calendar
    virtual void sleepMicroseconds(std::int64_t us) = 0;
};

// The real host's clocks (one for the whole process).
HostTime& realHostTime();

}  // namespace quorvel::platform
