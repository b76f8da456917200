// The battery-backed hardware clock, read for the clock upkeep. The real one
// (the RTC device) is platform/hardware_clock.h, built by main(); tests use
// a fake that runs with their fake clock.
#pragma once

#include <cstdint>
#include <optional>

namespace quorvel::platform {

class HardwareClock {
public:
    virtual ~HardwareClock() = default;
    // Calendar seconds of the clock's date and time, or nothing when it cannot be read.
    virtual std::optional<std::int32_t> read() = 0;
};

}  // namespace quorvel::platform
