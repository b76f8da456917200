// Clock upkeep: setting the program's clock from the hardware clock with a
// drift correction of a known number of seconds per day, whose reference
// point is kept in QUORVEL4.DAT.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "console/toolkit.h"
#include "host/hardware_clock.h"
#include "host/host.h"

namespace quorvel::console {

inline constexpr const char* kClockAdjustFileName = "QUORVEL4.DAT";
inline constexpr const char* kDebugFileName = "quorvel.dbg";

// The whole of QUORVEL4.DAT: 6 bytes, little-endian, no header.
struct ClockAdjustRecord {
    std::int32_t lastAdjustTime = 0;  // hardware-clock calendar seconds of the reference point
    std::int16_t adjustRate = 0;      // clockAdjustSeconds in force when it was taken
};
std::string encodeClockAdjustRecord(const ClockAdjustRecord& record);
bool readClockAdjustRecord(std::FILE* file, ClockAdjustRecord& record);  // false on a short file

// The hardware clock's calendar seconds; the program clock when the hardware
// clock cannot be read. With waitForTick the reading is taken just after its
// seconds change (sleeping in between, at most about a second).
std::int32_t readHardwareClock(platform::Host& host, platform::HardwareClock& hardware, bool waitForTick);

// Sets the program clock from the hardware clock, corrected by rate seconds
// a day (positive: the clock loses time; 0: no correction), and reports it in
// a box. Returns 0, or the error of a refused clock setting after an error
// box in place of the report (a correction that was due is then neither
// recorded in QUORVEL4.DAT nor logged, so it is made next time).
// With debug set, every correction is logged to quorvel.dbg.
int clockAdjust(platform::Host& host, const ConsoleStyle& style, platform::HardwareClock& hardware, std::int16_t rate,
                bool debug);

}  // namespace quorvel::console
