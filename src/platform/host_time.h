// The host's own clocks and sleep, for the platform layer's use only: the
// program's clock (system_clock.h) and the terminal's waits build on them.
#pragma once

#include <cstdint>

namespace quorvel::platform {

// ms on a clock that setting the calendar clock never moves: for intervals.
std::int64_t monotonicMilliseconds();
// ms since 1970-01-01 00:00 UTC by the host's calendar clock, without any
// QUORVEL_START offset.
std::int64_t hostMilliseconds();
// Sleeps ms (nothing for 0 or less), going on after a signal interrupts it.
void sleepMilliseconds(int ms);

}  // namespace quorvel::platform
