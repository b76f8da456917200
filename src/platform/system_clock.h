// The real clock. QUORVEL_START ("2024-03-01T18:00:00Z" or "@<calendar seconds>")
// starts the program's clock at that instant; QUORVEL_SPEED (a whole number
// from 1 to 3600) makes it run that many times faster than the host's, from
// that instant or from now. Every wait of the program (sleepMs, and the
// keyboards' time-outs through hostMicrosecondsFor) lasts its program time
// divided by the speed, so a simulated month still sleeps between its seconds.
//
// A child is handed the clock as it stands (ChildrenOnClock, child_process.h):
// QUORVEL_START=@<the program second>, QUORVEL_SPEED, and QUORVEL_START_HOST,
// the host's calendar time ("<seconds>.<microseconds>") at which the program
// clock showed that second. With it the child's clock goes on exactly where
// the parent's is, however long the child took to start (at speed 3600 a
// start of 50 ms is three program minutes); a QUORVEL_START_HOST more than a
// minute old, or in the future, is left aside.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/clock.h"
#include "platform/host_time.h"

namespace quorvel::platform {

inline constexpr int kFastestClockSpeed = 3600;

// The instant named by a QUORVEL_START text, or nothing when it is malformed.
std::optional<std::int64_t> parseStartInstant(std::string_view text);
// The speed a QUORVEL_SPEED text names (1 to kFastestClockSpeed), or nothing.
std::optional<int> parseClockSpeed(std::string_view text);
// Host calendar microseconds from "<seconds>[.<up to 6 digits>]", or nothing.
std::optional<std::int64_t> parseHostInstant(std::string_view text);

// The program clock's start as the environment asks for it.
struct ClockStart {
    std::optional<std::int64_t> startSeconds;  // QUORVEL_START
    int speed = 1;                             // QUORVEL_SPEED; a malformed one reads as 1
    std::optional<std::int64_t> startHostUs;   // QUORVEL_START_HOST
};
ClockStart clockStartFromEnvironment();

// The host microseconds a wait of programMs lasts at the speed (rounded up,
// so that the program clock has moved on by at least programMs after it).
std::int64_t hostMicrosecondsFor(std::int64_t programMs, int speed);

class SystemClock : public Clock {
public:
    SystemClock();  // the environment's start, on the host's clocks
    SystemClock(HostTime& host, const ClockStart& start);
    std::int32_t now() override;
    std::int64_t milliseconds() override;
    void sleepMs(int ms) override;
    int setTime(std::int32_t calendarSeconds, std::string* why) override;
    int speed() const override { return speed_; }

    // Program milliseconds on a line that setting the clock never moves, for
    // intervals (the drivers' ticks).
    std::int64_t steadyMilliseconds();
    // True when QUORVEL_START chose the start or the clock runs fast: the
    // clock is the program's own, not the system clock.
    bool startedAtChosenInstant() const { return own_; }
    // The variables a child is handed ("NAME", "value"); none for the system clock.
    std::vector<std::pair<std::string, std::string>> handOver();

private:
    std::int64_t hostMicroseconds();  // calendar at speed 1 (follows the host's clock), else monotonic
    std::int64_t programMicroseconds();

    HostTime& host_;
    int speed_ = 1;
    bool own_ = false;
    // Program time = anchorProgramUs_ + (hostMicroseconds() - anchorHostUs_) * speed_.
    std::int64_t anchorProgramUs_ = 0;
    std::int64_t anchorHostUs_ = 0;
};

}  // namespace quorvel::platform
