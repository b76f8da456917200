// The program's clock: calendar seconds (signed 32-bit, as stored in the
// station's files), a millisecond count, sleeping, and setting the system
// clock. Local-time conversions go through civil_time.h and the TZ setting.
#pragma once

#include <cstdint>
#include <string>

namespace quorvel::platform {

class Clock {
public:
    virtual ~Clock() = default;
    virtual std::int32_t now() = 0;           // calendar seconds, UTC based
    virtual std::int64_t milliseconds() = 0;  // ms on the same time line as now()
    virtual void sleepMs(int ms) = 0;
    // Sets the clock to the given calendar second. 0 on success, else an errno
    // value; *why gets a short operator-readable reason.
    virtual int setTime(std::int32_t calendarSeconds, std::string* why) = 0;
    // How many times faster than real time the clock runs (QUORVEL_SPEED).
    // Real devices keep real time: they are refused at any speed but 1.
    virtual int speed() const { return 1; }
};

}  // namespace quorvel::platform
