// quorvel.pri (quorvel%c.pri with the suffix letter): the satellites the
// station works, each with the importance of its passes, how often a pass
// may be started, the kind of pass program, the lowest worthwhile maximum
// elevation, the daily run window and its working directory.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/toolkit.h"
#include "host/host.h"
#include "station/pass_list.h"

namespace quorvel::scheduler {

inline constexpr int kMaxPrioritySatellites = 15;
inline constexpr std::size_t kSatNameLength = 20;
inline constexpr std::size_t kDirectoryLength = 39;

struct SatellitePriority {
    std::string satName;            // last 20 characters of the name, in capitals or small letters
    std::uint8_t priority = 0;      // 0: passes are not run
    std::uint8_t maxRuns = 0;       // starts allowed per pass; 0 in the file takes maximumRuns
    std::int16_t programKind = 0;   // 0 own batch file, 1 with Dravelon, 2 with Morvane
    std::int16_t minElevation = 0;  // degrees
    std::int16_t runStart = 0;      // daily run window, minutes after local midnight
    std::int16_t runEnd = 0;        // (inclusive; the window never wraps past midnight)
    std::string directory;          // working directory, at most 39 characters
};

struct PriorityTable {
    std::vector<SatellitePriority> entries;  // file order, at most kMaxPrioritySatellites
    int nonZeroCount = 0;                    // entries whose priority is not 0
    int count() const { return static_cast<int>(entries.size()); }
    // The entry at index i; an index outside the table throws std::out_of_range.
    SatellitePriority& at(int i) { return entries.at(static_cast<std::size_t>(i)); }
    const SatellitePriority& at(int i) const { return entries.at(static_cast<std::size_t>(i)); }
};

std::string priorityFileName(char suffix);

// Rebuilds the table from the file. When the pass file came without the
// program's header (list.hasHeader false), the loaded passes also take the
// priority of their satellite. Returns the number of entries; 0 when the
// file is missing or has none.
int loadPriorityFile(platform::Host& host, const console::ConsoleStyle& style, PriorityTable& table, PassList& list,
                     int displaySatelliteCaps, int maximumRuns, char suffix);

// One satellite line read; nothing for a comment, an empty line, a line
// without a name and a quoted name without its closing quote.
std::optional<SatellitePriority> parsePriorityLine(std::string_view line, int displaySatelliteCaps, int maximumRuns);

// Index of the entry whose pass name matches the pass name's first token
// (case-blind, over at most 6 characters); -1 when none does.
int findPrioritySatellite(const PriorityTable& table, std::string_view passName);

// The minimum elevation (degrees) the priority file gives the pass's
// satellite; 0 when the file does not name it.
int satelliteMinElevation(const PriorityTable& table, std::string_view passName);

// True when the local time of day of the instant lies in the run window of
// the pass's satellite; false for a satellite that is not in the table.
bool withinRunTimes(const PriorityTable& table, const PassRecord& pass, std::int32_t time);

}  // namespace quorvel::scheduler
