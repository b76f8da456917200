// quorvel2.dat: the satellite window's event times carried from one run to
// the next (551 bytes, little-endian), with the stamps of the element file
// and keporder.txt that tell when the saved times no longer hold.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "orbit/kep_set.h"

namespace quorvel::orbit {

inline constexpr std::string_view kWindowStateFile = "quorvel2.dat";
inline constexpr std::size_t kWindowStateSize = 551;

// Next event time of each table entry, calendar seconds; 0 means not yet computed.
using EventTimes = std::array<std::int32_t, kKepCapacity>;

// 0 when the file is missing or short (all times 0, first row and sort flag
// unchanged), else 1; the times are also cleared when the element file or
// keporder.txt changed. Creates keporder.txt from the table when it is
// missing (which also makes the state stale).
int loadWindowState(const KepTable& table, EventTimes& eventTimes, std::int16_t& firstRow, std::int16_t& sortFlag);
// Writes the state with fresh stamps; a failure is silent.
void saveWindowState(const KepTable& table, const EventTimes& eventTimes, std::int16_t firstRow, std::int16_t sortFlag);
// 1 when quorvel2.dat is missing, short or names another element file than
// table.currentKepFile; else 0.
int windowStateStale(const KepTable& table);

}  // namespace quorvel::orbit
