// The battery-backed hardware clock. On this host it is the RTC device,
// kept in UTC unless /etc/adjtime says LOCAL.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "host/clock.h"
#include "host/hardware_clock.h"

namespace quorvel::platform {

// The RTC device. Its reading is put on the program clock's time line: when
// the program clock was started at another instant (QUORVEL_START), the
// reading keeps the RTC's difference from the host clock rather than
// jumping back to the host's own time.
class RtcHardwareClock : public HardwareClock {
public:
    explicit RtcHardwareClock(Clock& programClock, std::string device = "/dev/rtc0",
                              std::string adjtimeFile = "/etc/adjtime");
    std::optional<std::int32_t> read() override;

private:
    Clock& programClock_;
    std::string device_;
    std::string adjtimeFile_;
};

// True when an adjtime file's third line says the RTC keeps local time.
bool adjtimeSaysLocal(const std::string& adjtimeText);

}  // namespace quorvel::platform
