// The real clock. QUORVEL_START ("2024-03-01T18:00:00Z" or "@<calendar seconds>")
// starts the program's clock at that instant; it then runs on at normal speed.
#pragma once

#include <optional>
#include <string_view>

#include "host/clock.h"

namespace quorvel::platform {

// The instant named by a QUORVEL_START text, or nothing when it is malformed.
std::optional<std::int64_t> parseStartInstant(std::string_view text);

class SystemClock : public Clock {
public:
    SystemClock();  // reads QUORVEL_START
    std::int32_t now() override;
    std::int64_t milliseconds() override;
    void sleepMs(int ms) override;
    int setTime(std::int32_t calendarSeconds, std::string* why) override;
    // True when QUORVEL_START chose the start: the clock is the program's own,
    // not the system clock.
    bool startedAtChosenInstant() const { return chosenStart_; }

private:
    std::int64_t offsetMs_ = 0;  // program time minus host time
    bool chosenStart_ = false;
};

}  // namespace quorvel::platform
