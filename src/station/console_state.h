// quorvel3.dat: the command page shown and the sound switch, kept across
// runs (two little-endian int16: page 0-4, soundMuted).
#pragma once

#include <cstdint>

namespace quorvel::scheduler {

inline constexpr const char* kConsoleStateFileName = "quorvel3.dat";
inline constexpr int kCommandPages = 5;

struct ConsoleState {
    std::int16_t commandPage = 0;  // 0-4, shown as 1-5
    std::int16_t soundMuted = 0;   // non-zero: the alarm and boxes are silent
};

// Takes both values from the file when it holds them; a missing or short
// file, or a page outside 0-4, leaves the state as it is.
void loadConsoleState(ConsoleState& state);
// Creates or overwrites the file; a failure is ignored.
void saveConsoleState(const ConsoleState& state);

}  // namespace quorvel::scheduler
