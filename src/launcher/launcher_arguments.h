// Dravelon's nine command-line arguments as the scheduler's track.bat writes
// them: pass mode, end time of day, stop time, PB key delays, PG run limit,
// next pass start, key wait and the .xul renaming switch.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::launcher {

inline constexpr int kLauncherArgumentCount = 9;

struct LauncherArguments {
    char mode = 0;                      // first letter of argument 1: A abort time, I idle, L LOS, N now
    std::string endTime;                // local time of day "HH:MM:SS" at which the pass ends
    std::int32_t stopTime = 0;          // calendar seconds; no program is started at or after it
    std::int16_t injectI = 0;           // seconds before PB gets its first key
    std::int16_t maxPgCycles = 0;       // PG runs at most
    std::int16_t abortIdleSeconds = 0;  // seconds of PB idling before it is told to quit
    std::int32_t nextStart = 0;         // calendar seconds: next pass's AOS less the lead
    std::int16_t keyWaitMs = 0;         // how long every prompt waits for a key
    std::int16_t renameXulToOut = 0;    // not 0: *.xul files are renamed to *.out
};

// Decimal as the C library's atoi reads it: leading blanks, a sign, digits up
// to the first other character; wraps around like the fixed-width integer it
// is stored in.
std::uint32_t readDecimal(std::string_view text);

// Arguments without the program name. False when there are fewer than nine.
bool parseLauncherArguments(const std::vector<std::string>& arguments, LauncherArguments& out);

}  // namespace quorvel::launcher
